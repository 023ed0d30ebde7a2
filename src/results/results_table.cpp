/*
 * Keeps the search results as a Qt table model: one record per searched ISBN, whose book cells are
 * filled from bookseller or keyless-source batches and whose library cells are filled from
 * per-library answers, plus a summary column and any known other editions. Records live in slots
 * of records_; a slot's position in the current order is its grid row minus one, and the model row
 * is one less again because the grid's header row 0 is no model row. Every writer updates the
 * record, recomputes its standing where library answers or editions change, then announces a
 * dataChanged range clipped by NotifyRecordsChanged. Sorts only reorder the slots through
 * Rearrange, and readers of whole vectors call Settle first. UpdateColumns must run whenever the
 * library selection or the Calil set changes, since firstLibraryColumn_ decides where every
 * library cell lies.
 */
#include "results/results_table.h"

#include "config/app_config.h"
#include "results/book_order.h"
#include "results/result_columns.h"
#include "results/stable_key_sort.h"
#include "util/error.h"
#include "util/text_trim.h"

#include <algorithm>
#include <limits>

namespace {

// The field a book column shows.
const QString& BookField(const TBookData& book, int column)
{
    // Callers pass only book columns, so any column other than title, amount or date falls through
    // to the sales rank.
    switch (column) {
    case kColumnTitle: return book.Title;
    case kColumnAmount: return book.Amount;
    case kColumnPublicationDate: return book.PublicationDate;
    default: return book.SalesRank;
    }
}

// A failed lookup shows in the book cells it could have filled and that hold
// no value; a value already there stays. No keyless source has a rank, so
// the rank of a row that was answered stays blank.
bool ShowsBookDataFailure(const TBookData& book, int column)
{
    // No failure message, or a cell that no book-data source fills, such as the ISBN or a library
    // column.
    if (book.BookDataFailure.isEmpty() || !IsBookColumn(column))
        return false;
    // Trimmed first, so a cell holding only the answered-marker space still counts as empty and
    // shows the failure.
    if (!TrimBlanks(BookField(book, column)).isEmpty())
        return false;
    // Worked cases: a failed row with an empty title shows the marker in the rank cell too; a row
    // whose title was answered keeps its blank rank, since a keyless source never supplies one.
    return column != kColumnSalesRank || book.Title.isEmpty();
}

// The delivered value with the trailing space that marks it answered, in a
// string of its own size: a copy appended to would keep spare room, in
// every row of a long list.
QString Answered(const QString& value)
{
    // For "123" this allocates exactly four characters and yields "123 "; an empty value yields a
    // single space.
    QString answered(value.size() + 1, Qt::Uninitialized);
    std::copy(value.cbegin(), value.cend(), answered.begin());
    answered.back() = u' ';
    return answered;
}

} // namespace

TResultsTable::TResultsTable(QObject* parent) : QAbstractTableModel(parent) {}

TResultsTable::~TResultsTable() = default;

void TResultsTable::SetConfig(const TAppConfig& config) { config_ = &config; }

QStringList TResultsTable::LibraryNames() const
{
    // Read afresh every time: the selection dialog may have changed it.
    return config_ ? config_->GetLibraryNames() : QStringList();
}

void TResultsTable::UpdateColumns()
{
    const QStringList names = LibraryNames();
    // The summary column takes index 5 only when some selected library reports lending status,
    // pushing the libraries to 6; otherwise they start at 5.
    firstLibraryColumn_ = kFixedColumnCount + (WantsAvailability(names) ? 1 : 0);
    UpdateStandings(names);
    // Example: three libraries, one asked through Calil, give 5 + 1 + 3 = 9 columns; only the
    // difference from the old count is inserted or removed.
    const int count = firstLibraryColumn_ + int(names.size());
    if (count > columnCount_) {
        beginInsertColumns({}, columnCount_, count - 1);
        columnCount_ = count;
        endInsertColumns();
    } else if (count < columnCount_) {
        beginRemoveColumns({}, count, columnCount_ - 1);
        columnCount_ = count;
        endRemoveColumns();
    }
    // The settings may have chosen another source for the title's header.
    Q_EMIT headerDataChanged(Qt::Horizontal, kColumnTitle, kColumnTitle);
    // A column that stays may now stand for another library, or for the
    // summary.
    if (columnCount_ > kFixedColumnCount) {
        // Every column from the summary or first library onward is re-announced, both headers and
        // cells, because index-to-library mapping may have shifted even where the count is
        // unchanged.
        Q_EMIT headerDataChanged(Qt::Horizontal, kFixedColumnCount, columnCount_ - 1);
        NotifyRecordsChanged(0, records_.Size() - 1, kFixedColumnCount, columnCount_ - 1);
    }
}

void TResultsTable::UpdateStandings(const QStringList& libraries)
{
    for (qsizetype slot = 0; slot < records_.Size(); ++slot) {
        const TBookData& book = records_.BookIn(slot);
        // Standings depend on the library list and on the editions, so they are rebuilt for every
        // slot whenever either changes.
        records_.StandingIn(slot) = StandingOf(book, libraries, EditionsOf(book));
    }
}

const TBookEditions* TResultsTable::EditionsOf(const TBookData& book) const
{
    // Cheap exit for the usual search without other editions, which matters because painting calls
    // this per cell.
    if (editions_.isEmpty())
        return nullptr;
    try {
        // A delivery whose ISBN yields no key finds no editions.
        const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfDelivery(book);
        const auto found = key ? editions_.constFind(*key) : editions_.cend();
        // The returned pointer points into editions_ and stays valid only until that hash is next
        // modified.
        return found == editions_.cend() ? nullptr : &*found;
    } catch (const QuillmoorError&) {
        return nullptr; // a row no answer can reach has no editions either
    }
}

const TBookEditions* TResultsTable::EditionsAt(qsizetype record) const
{
    // Out-of-range record indices yield null instead of reaching BookAt.
    return record >= 0 && record < RecordCount() ? EditionsOf(BookAt(record)) : nullptr;
}

void TResultsTable::SetOtherEditions(const QString& isbn, std::vector<TBookData> editions)
{
    // An ISBN with no key is ignored before the lock is taken.
    const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfIsbn(isbn);
    if (!key)
        return;
    TCriticalSectionLock lock(lock_);
    // Creates the entry when the key is new.
    TBookEditions& known = editions_[*key];
    known.Editions = std::move(editions);
    // Answers gathered for the previous list of editions no longer apply to the new one.
    known.Answers.clear();
    // Only the top row of a repeated key carries library results, so only its standing and library
    // cells are refreshed.
    const qsizetype slot = records_.TopSlotOf(*key);
    if (slot >= 0) {
        const qsizetype row = records_.PositionOf(slot);
        records_.StandingIn(slot) = StandingOf(records_.BookIn(slot), LibraryNames(), &known);
        NotifyRecordsChanged(row, row, kFixedColumnCount, columnCount_ - 1);
    }
}

void TResultsTable::SetOtherEditionAnswer(const QString& isbn, const QString& libraryName, const QString& isbn13,
                                          const TLibraryAnswer& answer)
{
    // Answers for a key whose editions were never set are dropped: the lookup below fails and
    // nothing is stored.
    const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfIsbn(isbn);
    TCriticalSectionLock lock(lock_);
    const auto known = key ? editions_.find(*key) : editions_.end();
    if (known == editions_.end())
        return;
    // The entry records the answer under the library and the edition's ISBN-13; the book's
    // standing is then recomputed with it.
    known->Take(libraryName, isbn13, answer);
    const qsizetype slot = records_.TopSlotOf(*key);
    if (slot < 0)
        return;
    const qsizetype row = records_.PositionOf(slot);
    const QStringList names = LibraryNames();
    records_.StandingIn(slot) = StandingOf(records_.BookIn(slot), names, &*known);
    // A library no longer selected still has its answer kept, but has no column to repaint.
    if (const qsizetype library = names.indexOf(libraryName); library >= 0) {
        const int column = firstLibraryColumn_ + int(library);
        NotifyRecordsChanged(row, row, column, column);
    }
    // The summary column reflects the best place across libraries, so it changes with any
    // library's answer.
    if (ShowsAvailability())
        NotifyRecordsChanged(row, row, kColumnAvailability, kColumnAvailability);
}

std::optional<TEditionAnswer> TResultsTable::BetterEditionAt(int column, int row) const
{
    // Painted in every library cell: rows without editions cost no more
    // than a look into an empty or small table.
    const TBookData* record = editions_.isEmpty() || column < firstLibraryColumn_ ? nullptr : RecordOfRow(row);
    // The null checks above short-circuit, so the ISBN key is computed only when editions exist
    // and the column is a library column.
    const TBookEditions* editions = record ? EditionsOf(*record) : nullptr;
    if (editions == nullptr)
        return std::nullopt;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    // Columns past the last selected library, possible while columns are being updated, have no
    // answer.
    if (library >= names.size())
        return std::nullopt;
    const std::optional<TLibraryAnswer> own = record->LibraryResults.Find(names[library]);
    // Without the book's own answer in this library there is nothing for an edition to beat.
    const TEditionAnswer* better = own ? editions->BetterAt(names[library], own) : nullptr;
    return better ? std::optional(*better) : std::nullopt;
}

void TResultsTable::SetGridRowCount(int count)
{
    // Clamped to 2 so the header and one model row always exist; a request of 0 behaves as 2.
    count = std::max(count, 2);
    if (count > gridRowCount_) {
        // Grid rows map to model rows minus one: going from 2 to 11 grid rows inserts model rows 1
        // through 9, leaving 10 model rows.
        beginInsertRows({}, gridRowCount_ - 1, count - 2);
        gridRowCount_ = count;
        endInsertRows();
    } else if (count < gridRowCount_) {
        // Shrinking from 11 to 4 removes model rows 3 through 9.
        beginRemoveRows({}, count - 1, gridRowCount_ - 2);
        gridRowCount_ = count;
        endRemoveRows();
    }
}

void TResultsTable::SetIsbnList(const QStringList& isbns)
{
    // Each record starts with only its ISBN; book fields, library results and failures are empty.
    std::vector<TBookData> books(size_t(isbns.size()));
    std::vector<TRowText> texts(books.size());
    // No row has words yet; its ISBN forms wait for the text filter.
    for (qsizetype i = 0; i < isbns.size(); ++i)
        books[size_t(i)].Isbn = isbns[i];
    std::vector<TRowStanding> standings(texts.size());
    records_.Assign(std::move(books), std::move(standings), std::move(texts));
    // The ISBN forms the text filter needs are built later, on first use or through
    // PrepareTextFilter.
    records_.LeaveIsbnFormsForLater();
    // Shared strings and editions belong to the previous list; clearing them keeps memory and
    // stale editions from carrying over.
    sharedTexts_.clear();
    editions_.clear();
    UpdateStandings(LibraryNames());

    constexpr qsizetype maxRows = std::numeric_limits<int>::max();
    // Three ISBNs give four grid rows; the min keeps the int conversion from overflowing for a
    // list longer than int can count.
    SetGridRowCount(int(std::min(isbns.size() + 1, maxRows)));
    // Rows that stayed show new records. Resetting the model instead would
    // also reset the column widths the user dragged.
    NotifyRecordsChanged(0, rowCount() - 1, 0, columnCount_ - 1);
}

void TResultsTable::SetAmazonData(std::span<const TBookData> batch)
{
    TCriticalSectionLock lock(lock_);
    // first and last track the smallest and largest positions touched, so one dataChanged covers
    // them; last stays -1 when no row matched.
    qsizetype first = std::numeric_limits<qsizetype>::max();
    qsizetype last = -1;
    // Shared by the normal and the exception path so that both announce exactly the rows already
    // written.
    const auto notify = [&] {
        if (last >= 0)
            NotifyRecordsChanged(first, last, kColumnTitle, kColumnSalesRank);
    };
    try {
        for (const TBookData& delivered : batch) {
            const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfDelivery(delivered);
            const TIsbnRowIndex& index = records_.Index();
            // A delivery without a key touches no row; otherwise every row sharing the key,
            // duplicates included, is walked.
            const qsizetype top = key ? index.FirstRowOf(*key) : -1;
            // The trailing space marks the cell as answered even where the
            // answer lacked the value; readers trim it away.
            for (qsizetype slot = top; slot >= 0; slot = index.NextRowOf(slot)) {
                TBookData& book = records_.BookIn(slot);
                // Prices, dates, authors and publishers repeat down a long
                // list: the rows share one string of each.
                book.Title = Answered(delivered.Title);
                // Amount and date get the answered space before sharing, so the shared string is
                // the marked one.
                book.Amount = Shared(Answered(delivered.Amount));
                book.SalesRank = Answered(delivered.SalesRank);
                book.PublicationDate = Shared(Answered(delivered.PublicationDate));
                book.DetailPageUrl = delivered.DetailPageUrl;
                book.BookDataFetched = delivered.BookDataFetched;
                book.Author = Shared(delivered.Author);
                book.Publisher = Shared(delivered.Publisher);
                book.Volume = Shared(delivered.Volume);
                book.Edition = Shared(delivered.Edition);
                book.Series = Shared(delivered.Series);
                book.CoverUrl = delivered.CoverUrl;
                book.CoverSource = Shared(delivered.CoverSource);
                // The filter's words are rebuilt from the new book fields.
                records_.TextIn(slot).Words = RowWordsOf(book);
                // Lets the store update what it derives from the book, such as its sort values,
                // which the amount and rank sorts read.
                records_.BookChanged(slot);
                // Positions, not slots, are collected, because the model's rows follow the current
                // order.
                const qsizetype row = records_.PositionOf(slot);
                first = std::min(first, row);
                last = std::max(last, row);
            }
        }
    } catch (...) {
        // The rows filled before the error keep their values; show them.
        notify();
        // The exception reaches the caller after the partial change has been announced.
        throw;
    }
    notify();
}

QString TResultsTable::Shared(const QString& text)
{
    // Empty texts are never stored in the set.
    if (text.isEmpty())
        return text;
    // Returns the string held in the set for this text rather than the argument, so equal texts
    // across rows refer to that one string.
    return *sharedTexts_.insert(text);
}

void TResultsTable::SetLibraryResult(const QString& isbn, const QString& result, const QString& libraryName)
{
    SetLibraryAnswer(isbn, TLibraryAnswer::FromSearchResult(result), libraryName);
}

void TResultsTable::SetLibraryAnswer(const QString& isbn, const TLibraryAnswer& answer,
                                     const QString& libraryName)
{
    // A single answer goes through the batch path as a one-element span, so both take the same
    // steps.
    const std::pair<QString, TLibraryAnswer> one{isbn, answer};
    SetLibraryAnswers(libraryName, std::span(&one, 1));
}

void TResultsTable::SetLibraryAnswers(const QString& libraryName,
                                      std::span<const std::pair<QString, TLibraryAnswer>> answers)
{
    TCriticalSectionLock lock(lock_);
    const QStringList names = LibraryNames();
    // -1 when the library is not among the selected ones; the answer is still stored but nothing
    // is announced.
    const qsizetype library = names.indexOf(libraryName);
    qsizetype first = std::numeric_limits<qsizetype>::max();
    qsizetype last = -1;
    for (const auto& [isbn, answer] : answers) {
        const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfIsbn(isbn);
        // Only the first row of a key in the current order: a repeated ISBN's
        // lower rows keep empty library cells.
        const qsizetype slot = key ? records_.TopSlotOf(*key) : -1;
        // Keyless ISBNs and keys with no row in this list are skipped.
        if (slot < 0)
            continue;
        const qsizetype row = records_.PositionOf(slot);
        TBookData& book = records_.BookIn(slot);
        // The size before insertion shows whether this library had answered this row already.
        const qsizetype answered = book.LibraryResults.size();
        book.LibraryResults.insert(libraryName, answer);
        // An unselected library changes no standing and no column.
        if (library < 0)
            continue;
        TRowStanding& standing = records_.StandingIn(slot);
        // The incremental TakeFirstAnswer is tried only for a library's first answer to a row
        // without known editions; a repeated answer, any editions, or TakeFirstAnswer returning
        // false lead to a full recompute.
        if (book.LibraryResults.size() == answered || !editions_.isEmpty() || !TakeFirstAnswer(standing, answer))
            standing = StandingOf(book, names, EditionsOf(book));
        first = std::min(first, row);
        last = std::max(last, row);
    }
    // Nothing reached a selected library's column, so there is nothing to announce.
    if (last < 0)
        return;
    // All answers belong to one library, so one column covers them all.
    const int column = firstLibraryColumn_ + int(library);
    NotifyRecordsChanged(first, last, column, column);
    if (ShowsAvailability())
        NotifyRecordsChanged(first, last, kColumnAvailability, kColumnAvailability);
}

void TResultsTable::SetBookDataFailure(const QString& isbn, const QString& message)
{
    TCriticalSectionLock lock(lock_);
    // A record holding only the ISBN yields the same row key as the records made by SetIsbnList.
    TBookData asked;
    asked.Isbn = isbn;
    qsizetype first = std::numeric_limits<qsizetype>::max();
    qsizetype last = -1;
    const TIsbnRowIndex& index = records_.Index();
    // Every row of the key gets the message, duplicates included, unlike library answers.
    for (qsizetype slot = index.FirstRowOf(TIsbnRowIndex::KeyOfRecord(asked)); slot >= 0;
         slot = index.NextRowOf(slot)) {
        records_.BookIn(slot).BookDataFailure = message;
        const qsizetype row = records_.PositionOf(slot);
        first = std::min(first, row);
        last = std::max(last, row);
    }
    // Only the four book columns can show the failure marker.
    if (last >= 0)
        NotifyRecordsChanged(first, last, kColumnTitle, kColumnSalesRank);
}

void TResultsTable::SetBookDataSource(TBookDataSource source)
{
    // Overrides the settings' choice until the table is destroyed.
    bookDataSource_ = source;
    Q_EMIT headerDataChanged(Qt::Horizontal, kColumnTitle, kColumnTitle);
}

TBookDataSource TResultsTable::BookDataSource() const
{
    // The search's source wins, then the settings, then Amazon when neither exists.
    if (bookDataSource_)
        return *bookDataSource_;
    return config_ ? config_->GetBookDataSource() : TBookDataSource::Amazon;
}

template <typename ArrangeSlots>
void TResultsTable::Rearrange(ArrangeSlots arrange)
{
    TCriticalSectionLock lock(lock_);
    // Persistent indexes stay where they are: the current cell keeps its
    // position and shows whatever record now stands there.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // An empty table skips the reorder but still emits both layout signals.
    if (records_.Size() > 0)
        records_.Reorder(arrange());
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Emitted after layoutChanged so that a view repainting on it already sees the new order.
    Q_EMIT SortFinished();
}

template <typename KeyOfSlot>
void TResultsTable::SortByNumbers(KeyOfSlot keyOf)
{
    Rearrange([&] {
        // In the current order, so that equal keys keep it.
        std::vector<TKeyedSlot> keyed(size_t(records_.Size()));
        for (qsizetype position = 0; position < records_.Size(); ++position) {
            const qsizetype slot = records_.SlotAt(position);
            // Slots are stored as quint32, so slot indices must fit that type.
            keyed[size_t(position)] = {keyOf(slot), quint32(slot)};
        }
        // Stable, so records with equal keys keep the order they had before the sort.
        StableSortByKey(keyed);
        std::vector<quint32> slots(keyed.size());
        for (size_t position = 0; position < keyed.size(); ++position)
            slots[position] = keyed[position].Slot;
        return slots;
    });
}

void TResultsTable::SortByAmount()
{
    // Sorted from the store's parsed amount rather than the cell text; DescendingKey puts larger
    // amounts first.
    SortByNumbers([this](qsizetype slot) { return DescendingKey(records_.SortValuesIn(slot).Amount); });
}

void TResultsTable::SortByPublicationDate()
{
    Rearrange([this] {
        std::vector<std::pair<TDateSortKey, quint32>> keyed(size_t(records_.Size()));
        for (qsizetype position = 0; position < records_.Size(); ++position) {
            const qsizetype slot = records_.SlotAt(position);
            keyed[size_t(position)] = {DateSortKeyOf(records_.BookIn(slot)), quint32(slot)};
        }
        // Latest first.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return y.first < x.first; });
        // The reversed comparison sorts descending while std::stable_sort keeps ties in their
        // prior order.
        std::vector<quint32> slots(keyed.size());
        for (size_t position = 0; position < keyed.size(); ++position)
            slots[position] = keyed[position].second;
        return slots;
    });
}

void TResultsTable::SortBySalesRank()
{
    // A smaller rank number comes first.
    SortByNumbers([this](qsizetype slot) { return AscendingKey(records_.SortValuesIn(slot).SalesRank); });
}

void TResultsTable::SortByAvailability()
{
    // Sorts by the precomputed standing, so no library answer is parsed during the sort.
    SortByNumbers([this](qsizetype slot) { return AvailabilitySortKey(records_.StandingIn(slot)); });
}

const std::vector<TBookData>& TResultsTable::Books() const
{
    // Settle is what moves the records into the current order after a sort, so the returned vector
    // is in display order.
    records_.Settle();
    return records_.Books();
}

const std::vector<TRowStanding>& TResultsTable::Standings() const
{
    records_.Settle();
    return records_.Standings();
}

const std::vector<TRowText>& TResultsTable::RowTexts() const
{
    records_.Settle();
    return records_.Texts();
}

const TBookData* TResultsTable::RecordOfRow(int row) const
{
    // Grid row 1 is record 0; row 0 and rows past the last record give null, whatever the grid's
    // row count.
    return row >= 1 && row <= records_.Size() ? &records_.BookAt(row - 1) : nullptr;
}

QString TResultsTable::GetCellText(int column, int row) const
{
    // Row 0 is the header; its texts come from GetHeaderText.
    const TBookData* record = RecordOfRow(row);
    // Negative columns and rows without a record show nothing.
    if (column < 0 || record == nullptr)
        return {};
    const TBookData& book = *record;
    if (column == kColumnIsbn)
        return book.Isbn;
    if (IsBookColumn(column))
        return ShowsBookDataFailure(book, column) ? TLibraryAnswer::kFailureMarker : BookField(book, column);
    // With no summary column AvailabilityColumn is -1, which no valid column matches, so this test
    // never takes a library cell.
    if (column == AvailabilityColumn())
        return AvailabilityText(book, LibraryNames(), EditionsOf(book));
    // Every remaining column is treated as a library column; LibraryAnswerAt rejects those out of
    // range.
    const std::optional<TLibraryAnswer> answer = LibraryAnswerAt(column, row);
    return answer ? answer->CellText() : QString();
}

const TLibraryAnswer* TResultsTable::GetLibraryAnswer(int column, int row) const
{
    std::optional<TLibraryAnswer> answer = LibraryAnswerAt(column, row);
    if (!answer)
        return nullptr;
    // The answer is copied into the next ring slot; with 64 slots, the pointer from call n is
    // overwritten by call n + 64.
    TLibraryAnswer& kept = keptAnswers_[nextKeptAnswer_];
    // Wraps from 63 back to 0.
    nextKeptAnswer_ = (nextKeptAnswer_ + 1) % kKeptAnswers;
    kept = std::move(*answer);
    return &kept;
}

std::optional<TLibraryAnswer> TResultsTable::LibraryAnswerAt(int column, int row) const
{
    const TBookData* record = RecordOfRow(row);
    // The fixed and summary columns hold no library answer.
    if (column < firstLibraryColumn_ || record == nullptr)
        return std::nullopt;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    // Guards against a column past the selected libraries.
    if (library >= names.size())
        return std::nullopt;
    return record->LibraryResults.Find(names[library]);
}

bool TResultsTable::HasLendingStatus(int column) const
{
    if (column < firstLibraryColumn_)
        return false;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    // Columns past the last library report no lending status.
    return library < names.size() && LibraryHasLendingStatus(names[library]);
}

bool TResultsTable::LibraryHasLendingStatus(const QString& name) const
{
    if (config_ == nullptr)
        return false;
    // Once a search has told its Calil libraries, that set decides; before that, the current
    // settings do.
    return librariesWithStatus_ ? librariesWithStatus_->contains(name) : config_->IsAskedThroughCalil(name);
}

bool TResultsTable::WantsAvailability(const QStringList& libraries) const
{
    return std::any_of(libraries.cbegin(), libraries.cend(),
                       [this](const QString& name) { return LibraryHasLendingStatus(name); });
}

void TResultsTable::SetLibrariesWithLendingStatus(const QStringList& names)
{
    librariesWithStatus_ = QSet<QString>(names.cbegin(), names.cend());
    // The summary column comes or goes with them.
    if (WantsAvailability(LibraryNames()) != ShowsAvailability())
        UpdateColumns();
}

QDateTime TResultsTable::GetCellFetched(int column, int row) const
{
    const TBookData* record = RecordOfRow(row);
    if (column < 1 || record == nullptr)
        return {};
    // A book cell has a fetch time only when it shows something; an empty cell returns a null
    // time.
    if (IsBookColumn(column))
        return GetCellText(column, row).isEmpty() ? QDateTime() : record->BookDataFetched;
    const std::optional<TLibraryAnswer> answer = LibraryAnswerAt(column, row);
    return answer ? answer->Fetched : QDateTime();
}

std::optional<QString> TResultsTable::GetCellFailure(int column, int row) const
{
    const TBookData* record = RecordOfRow(row);
    if (column < 0 || record == nullptr)
        return std::nullopt;
    const TBookData& book = *record;
    if (IsBookColumn(column))
        return ShowsBookDataFailure(book, column) ? std::optional(book.BookDataFailure) : std::nullopt;
    const std::optional<TLibraryAnswer> answer = LibraryAnswerAt(column, row);
    return answer && answer->IsFailure() ? std::optional(answer->Message) : std::nullopt;
}

QString TResultsTable::GetHeaderText(int column) const
{
    // Fixed columns include the summary's index 5 only when the summary is absent, where
    // FixedColumnHeader yields the empty text.
    if (column < kFixedColumnCount)
        return FixedColumnHeader(column, BookDataSource());
    // Reached only when the summary column exists, at index 5.
    if (column == AvailabilityColumn())
        return kAvailabilityHeader;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    // Bounds checked in both directions, since a column below firstLibraryColumn_ gives a negative
    // index.
    return library >= 0 && library < names.size() ? names[library] : QString();
}

QString TResultsTable::GetCellUrl(int column, int row) const
{
    const TBookData* record = RecordOfRow(row);
    // The ISBN column and rows without a record lead nowhere.
    if (column < 1 || record == nullptr)
        return {};
    QString url;
    if (IsBookColumn(column)) {
        url = record->DetailPageUrl;
    } else {
        const std::optional<TLibraryAnswer> answer = LibraryAnswerAt(column, row);
        // Only a found answer carries a record address; other kinds give nothing to open.
        url = answer && answer->Kind == TLibraryAnswer::TKind::Found ? answer->Url : QString();
    }
    // Texts this short are no address.
    return url.size() > 2 ? url : QString();
}

void TResultsTable::NotifyRecordsChanged(qsizetype first, qsizetype last, int firstColumn, int lastColumn)
{
    // Clipped to the model's rows: with 10 records but 1 model row, last becomes 0 and records
    // beyond are never announced.
    last = std::min<qsizetype>(last, rowCount() - 1);
    lastColumn = std::min(lastColumn, columnCount_ - 1);
    // Also covers an empty store, where last arrives as -1.
    if (first > last || firstColumn > lastColumn)
        return;
    Q_EMIT dataChanged(index(int(first), firstColumn), index(int(last), lastColumn));
}

int TResultsTable::rowCount(const QModelIndex& parent) const
{
    // The grid's header row is no model row, so 2 grid rows make 1 model row.
    return parent.isValid() ? 0 : gridRowCount_ - 1;
}

int TResultsTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant TResultsTable::data(const QModelIndex& index, int role) const
{
    // Rejects indexes from other models, which would otherwise be read with this table's rows.
    if (!index.isValid() || index.model() != this)
        return {};
    switch (role) {
    // Model row r is grid row r + 1, the coordinates the Get* methods take.
    case Qt::DisplayRole: return GetCellText(index.column(), index.row() + 1);
    case UrlRole: return GetCellUrl(index.column(), index.row() + 1);
    case Qt::ToolTipRole: {
        // A failed lookup tells why; the cell itself only shows the marker.
        const std::optional<QString> failure = GetCellFailure(index.column(), index.row() + 1);
        return failure ? QVariant(*failure) : QVariant();
    }
    default: return {};
    }
}

QVariant TResultsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers exist; vertical headers and other roles get an empty
    // variant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_)
        return {};
    return GetHeaderText(section);
}

Qt::ItemFlags TResultsTable::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    // Cells can be selected but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
