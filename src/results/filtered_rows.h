#pragma once

#include "results/row_filter.h"

#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

class TResultsTable;

// The rows a view of the results table shows under a row filter, in the
// table's current order, and the counts of each kind among the rows whose
// text matches. In the grid's coordinates: row 0 is the header, grid row
// r >= 1 shows the r-th shown record, and there are never fewer than two
// rows (a filter that lets nothing through leaves one without a record).
// Without a kind or a text every row the table shows is shown, as if there
// were no filter at all.
//
// It follows the table by itself. A search delivers answers by the ten
// thousand, and each may bring a row in: what they change is taken in a
// burst at a time, kFollowMs after the first. A new list, a sort or a new
// row count make the indices point at other books, so they are taken in at
// once, before any view reads them.
class TFilteredRows final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFollowMs = 100;

    // The table is not owned and must outlive this.
    explicit TFilteredRows(const TResultsTable& table, QObject* parent = nullptr);

    // Filters anew at once: the reader is typing.
    void SetFilter(const TRowFilter& filter);
    const TRowFilter& Filter() const { return filter_; }
    // A kind or a text is chosen, so rows may be hidden.
    bool IsFiltering() const { return shown_.has_value(); }

    int GridRowCount() const;
    // The record (an index into the table's records) a grid row shows; -1
    // for the header and a row without a record.
    qsizetype RecordAt(int row) const;
    // The shown records in grid order; nothing while every row shows.
    const std::optional<std::vector<qsizetype>>& ShownRecords() const { return shown_; }
    // The record a grid row showed before the last RowsChanged, and where
    // the record a grid row showed then shows now; -1 where there is none,
    // and after the rows were sorted or got other books, which leaves
    // nothing to follow.
    qsizetype RecordBeforeChange(int row) const { return sameRecords_ ? RecordIn(before_, row) : -1; }
    int RowAfterChange(int row) const;
    // Whether the rows only came or went with the last RowsChanged, each
    // record keeping its index, with a filter before and after.
    bool OnlyRowsChanged() const { return sameRecords_ && before_ && shown_; }

    const TRowKindCounts& Counts() const { return counts_; }
    // Rows of the table, shown or not.
    qsizetype Total() const;

Q_SIGNALS:
    // Other records show in the grid rows, or in another order.
    void RowsChanged();
    // After every refresh: the counts may be others.
    void CountsChanged();

private:
    void Schedule();
    void Refresh(bool sameRecords);
    qsizetype RecordIn(const std::optional<std::vector<qsizetype>>& shown, int row) const;

    const TResultsTable& table_;
    TRowFilter filter_;
    std::optional<std::vector<qsizetype>> shown_;
    // What RowAfterChange looks back on.
    std::optional<std::vector<qsizetype>> before_;
    bool sameRecords_ = false;
    TRowKindCounts counts_;
    QTimer timer_;
};
