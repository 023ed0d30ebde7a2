#include "results/filtered_rows.h"

#include "results/results_table.h"

#include <algorithm>
#include <utility>

TFilteredRows::TFilteredRows(const TResultsTable& table, QObject* parent) : QObject(parent), table_(table)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kFollowMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Refresh(true); });
    connect(&table, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        // Only a new list reaches the ISBN column: its rows hold other books.
        // What the text filter looks through is made right after, so that
        // neither the command nor the first key waits for it.
        if (topLeft.column() == 0) {
            Refresh(false);
            QTimer::singleShot(0, this, [this] { table_.PrepareTextFilter(); });
        } else {
            Schedule();
        }
    });
    connect(&table, &QAbstractItemModel::layoutChanged, this, [this] {
        // A sort changes no count; without a filter every row shows, in
        // the table's order, whatever that is.
        if (IsFiltering())
            Refresh(false);
    });
    connect(&table, &QAbstractItemModel::rowsInserted, this, [this] { Refresh(false); });
    connect(&table, &QAbstractItemModel::rowsRemoved, this, [this] { Refresh(false); });
    connect(&table, &QAbstractItemModel::modelReset, this, [this] { Refresh(false); });
}

void TFilteredRows::SetFilter(const TRowFilter& filter)
{
    filter_ = filter;
    Refresh(true);
}

void TFilteredRows::Schedule()
{
    if (!timer_.isActive())
        timer_.start();
}

void TFilteredRows::Refresh(bool sameRecords)
{
    timer_.stop();
    TRowFilterResult result = ApplyRowFilter(table_, filter_);
    counts_ = result.counts;
    std::optional<std::vector<qsizetype>> shown;
    if (filter_.kind || !TRowTextQuery(filter_.text).IsEmpty())
        shown = std::move(result.shown);
    // Sorted rows or other books: the same indices stand for other records.
    const bool changed = shown != shown_ || (!sameRecords && shown);
    before_ = std::exchange(shown_, std::move(shown));
    sameRecords_ = sameRecords;
    if (changed)
        Q_EMIT RowsChanged();
    Q_EMIT CountsChanged();
}

int TFilteredRows::GridRowCount() const
{
    if (!shown_)
        return table_.GridRowCount();
    return int(std::max<qsizetype>(2, qsizetype(shown_->size()) + 1));
}

qsizetype TFilteredRows::RecordIn(const std::optional<std::vector<qsizetype>>& shown, int row) const
{
    if (row < 1)
        return -1;
    if (shown)
        return size_t(row - 1) < shown->size() ? (*shown)[size_t(row - 1)] : -1;
    return row < table_.GridRowCount() && row - 1 < table_.RecordCount() ? row - 1 : -1;
}

qsizetype TFilteredRows::RecordAt(int row) const { return RecordIn(shown_, row); }

int TFilteredRows::RowAfterChange(int row) const
{
    const qsizetype record = RecordBeforeChange(row);
    if (record < 0)
        return -1;
    if (!shown_)
        return RecordIn(shown_, int(record + 1)) == record ? int(record + 1) : -1;
    const auto found = std::lower_bound(shown_->cbegin(), shown_->cend(), record);
    return found != shown_->cend() && *found == record ? int(found - shown_->cbegin()) + 1 : -1;
}

qsizetype TFilteredRows::Total() const
{
    return std::min(table_.RecordCount(), qsizetype(std::max(table_.GridRowCount() - 1, 0)));
}
