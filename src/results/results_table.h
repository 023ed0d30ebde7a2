#pragma once

#include "config/book_data_source.h"
#include "results/book_data.h"
#include "results/critical_section_lock.h"
#include "results/other_editions.h"
#include "results/record_store.h"
#include "results/result_columns.h"
#include "results/row_standing.h"
#include "results/row_text.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <vector>

class TAppConfig;

// The results of a search: one record per searched ISBN, the columns of the
// selected libraries, and the operations by which workers fill it and the
// grid, the sorts and the CSV writer read it. Everything runs on the main
// thread.
//
// Two coordinate systems meet here. The grid's: row 0 is the header, grid
// row r >= 1 shows record r - 1, and GetCellText/GetHeaderText/GetCellUrl
// take grid coordinates. The item model's: model row r is grid row r + 1,
// and the header comes from headerData. The grid's row count is kept apart
// from the number of records: it is 2 (header and one empty row) before the
// first search and whenever the driver resets it, and records beyond it are
// kept but not shown.
class TResultsTable final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The URL a cell leads to, for a view's "open" command.
    static constexpr int UrlRole = Qt::UserRole + 1;

    explicit TResultsTable(QObject* parent = nullptr);
    ~TResultsTable() override;

    // The settings the library columns are read from; not owned, must outlive
    // the table. Until set there are no library columns.
    void SetConfig(const TAppConfig& config);
    // Sets the columns: the fixed ones, the summary column when a library
    // has its lending status (see HasLendingStatus), and the selected
    // libraries.
    void UpdateColumns();

    // Replaces every record by an empty one per ISBN, in list order, and
    // sets the grid's row count to their number plus the header.
    void SetIsbnList(const QStringList& isbns);
    // Merges a batch from the bookseller into every row of each record's
    // key. A ConversionError from a record's key leaves the rows updated
    // before it as they are and reaches the caller.
    void SetAmazonData(std::span<const TBookData> batch);
    // Stores one library's result in the first row of the ISBN's key in the
    // current order; an empty result is stored as "×".
    void SetLibraryResult(const QString& isbn, const QString& result, const QString& libraryName);
    // The same for an answer that may also be a failure or carry a status.
    void SetLibraryAnswer(const QString& isbn, const TLibraryAnswer& answer, const QString& libraryName);
    // Many answers of one library (ISBN, answer), as each alone would land,
    // announced as one change per column.
    void SetLibraryAnswers(const QString& libraryName, std::span<const std::pair<QString, TLibraryAnswer>> answers);
    // A keyless source could not look the ISBN up: every row of its key
    // shows the failure marker in the book cells that hold no value yet.
    // Values already there stay.
    void SetBookDataFailure(const QString& isbn, const QString& message);

    // Who fills the book columns of the current rows; the title's header
    // names it. Until a search sets it, the settings' choice.
    void SetBookDataSource(TBookDataSource source);
    TBookDataSource BookDataSource() const;

    void SortByAmount();
    void SortByPublicationDate();
    void SortBySalesRank();
    // By the summary column (see CompareByAvailability).
    void SortByAvailability();

    // Whether the summary column 「借りられる所」 stands after the fixed
    // columns: a library of the search is asked through Calil.
    bool ShowsAvailability() const { return firstLibraryColumn_ > kColumnAvailability; }
    // The summary column, or -1 without it.
    int AvailabilityColumn() const { return ShowsAvailability() ? int(kColumnAvailability) : -1; }
    // The column of the first selected library.
    int FirstLibraryColumn() const { return firstLibraryColumn_; }

    QString GetCellText(int column, int row) const;
    QString GetHeaderText(int column) const;
    // The address behind a cell: the record's detail page for the four
    // bookseller columns, the library's record for a library column. Empty
    // where there is nothing to open (header, ISBN column, no record, "×",
    // a failure).
    QString GetCellUrl(int column, int row) const;
    // A library cell's answer; nothing for other cells and unanswered ones.
    std::optional<TLibraryAnswer> LibraryAnswerAt(int column, int row) const;
    // The same as a pointer; null for other cells and unanswered ones. The
    // rows keep their answers packed, so this points at a copy, which stays
    // as it is for the next kKeptAnswers - 1 calls.
    const TLibraryAnswer* GetLibraryAnswer(int column, int row) const;
    static constexpr size_t kKeptAnswers = 64;
    // Whether a library column's answers tell the lending status: its
    // library was asked through Calil by the last search (before any search:
    // is asked so now). The export then gives the status a column of its own.
    bool HasLendingStatus(int column) const;
    // The libraries a search asks through Calil, told as it starts: a key
    // set or cleared afterwards does not change what its answers are.
    void SetLibrariesWithLendingStatus(const QStringList& names);
    // Whether the current search also asks for the books' other editions:
    // the export then gives each library a column for them. Told as the
    // search starts.
    void SetEditionsAsked(bool asked) { editionsAsked_ = asked; }
    bool AsksEditions() const { return editionsAsked_; }
    // The other editions found for the book of this search key (records of
    // their own, newest first), replacing what was known of them.
    void SetOtherEditions(const QString& isbn, std::vector<TBookData> editions);
    // A library's answer for one of those editions: the book's row counts
    // with it where it does better than the book itself.
    void SetOtherEditionAnswer(const QString& isbn, const QString& libraryName, const QString& isbn13,
                               const TLibraryAnswer& answer);
    // What is known of the record's other editions; null when none were found.
    const TBookEditions* EditionsAt(qsizetype record) const;
    // The edition a reader would go for instead of the book in a library
    // cell that holds the book's own answer (see TBookEditions::BetterAt);
    // nothing for other cells.
    std::optional<TEditionAnswer> BetterEditionAt(int column, int row) const;
    // When the answer in a cell was fetched, for an answer remembered from
    // an earlier search; null for every other cell.
    QDateTime GetCellFetched(int column, int row) const;
    // Why the lookup behind a cell failed, for a cell that shows the failure
    // marker; nothing for every other cell.
    std::optional<QString> GetCellFailure(int column, int row) const;

    int GridRowCount() const { return gridRowCount_; }
    // Never below 2: the header and one row.
    void SetGridRowCount(int count);
    int GridColumnCount() const { return columnCount_; }
    QStringList LibraryNames() const;

    // The records in the current order, also those beyond the grid's rows.
    // By record index (grid row - 1), each in constant time also just after
    // a sort: what a view and the row filter read.
    qsizetype RecordCount() const { return records_.Size(); }
    const TBookData& BookAt(qsizetype record) const { return records_.BookAt(record); }
    // Where the record can be had over the selected libraries, and what the
    // text filter looks through.
    const TRowStanding& StandingAt(qsizetype record) const { return records_.StandingAt(record); }
    const TRowText& RowTextAt(qsizetype record) const { return records_.TextAt(record); }
    // Makes now what RowTextAt would make at its first call after a new
    // list: the rows' ISBN forms.
    void PrepareTextFilter() const { records_.MakeIsbnForms(); }
    // The same as whole vectors in the current order. A sort only reorders
    // the records' indices; the first of these after it moves the records
    // themselves into that order, once.
    const std::vector<TBookData>& Books() const;
    const std::vector<TRowStanding>& Standings() const;
    const std::vector<TRowText>& RowTexts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // After every sort, also of an empty table. A view repaints at once on
    // it, so that the new order is on screen before the sort command ends.
    void SortFinished();

private:
    // Puts the records into the order `arrange` returns (their slots, top
    // to bottom) and has it shown.
    template <typename ArrangeSlots>
    void Rearrange(ArrangeSlots arrange);
    // A stable sort by a number per record, each taken out once:
    // `keyOf` maps a record's slot to it, smaller first.
    template <typename KeyOfSlot>
    void SortByNumbers(KeyOfSlot keyOf);
    // The record a grid row shows; null for the header and rows beyond.
    const TBookData* RecordOfRow(int row) const;
    void UpdateStandings(const QStringList& libraries);
    // The string of this text the rows share (see sharedTexts_).
    QString Shared(const QString& text);
    // Announces a change of the records in [first, last] over the given
    // columns, clipped to the rows the grid shows.
    void NotifyRecordsChanged(qsizetype first, qsizetype last, int firstColumn, int lastColumn);
    bool LibraryHasLendingStatus(const QString& name) const;
    // The record's other editions, or null.
    const TBookEditions* EditionsOf(const TBookData& book) const;
    // Whether the summary column belongs among these libraries' columns.
    bool WantsAvailability(const QStringList& libraries) const;

    const TAppConfig* config_ = nullptr;
    std::optional<TBookDataSource> bookDataSource_;
    std::optional<QSet<QString>> librariesWithStatus_;
    // Mutable so that the whole vectors can be lined up in order on reading.
    mutable TRecordStore records_;
    // What the search learnt of the books' other editions, by row key.
    QHash<TIsbnRowIndex::Key, TBookEditions> editions_;
    bool editionsAsked_ = false;
    // Book texts that repeat among the rows of this list, each held once.
    QSet<QString> sharedTexts_;
    // The copies GetLibraryAnswer points at, taken in turn.
    mutable std::array<TLibraryAnswer, kKeptAnswers> keptAnswers_;
    mutable size_t nextKeptAnswer_ = 0;
    TCriticalSection lock_;
    int gridRowCount_ = 2;
    int columnCount_ = 5;
    int firstLibraryColumn_ = 5;
};
