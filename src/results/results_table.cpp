#include "results/results_table.h"

#include "config/app_config.h"
#include "results/book_order.h"
#include "results/result_columns.h"
#include "util/text_trim.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The field a book column shows.
const QString& BookField(const TBookData& book, int column)
{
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
    if (book.BookDataFailure.isEmpty() || !IsBookColumn(column))
        return false;
    if (!TrimBlanks(BookField(book, column)).isEmpty())
        return false;
    return column != kColumnSalesRank || book.Title.isEmpty();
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
    firstLibraryColumn_ = kFixedColumnCount + (WantsAvailability(names) ? 1 : 0);
    UpdateStandings(names);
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
        Q_EMIT headerDataChanged(Qt::Horizontal, kFixedColumnCount, columnCount_ - 1);
        NotifyRecordsChanged(0, qsizetype(books_.size()) - 1, kFixedColumnCount, columnCount_ - 1);
    }
}

void TResultsTable::UpdateStandings(const QStringList& libraries)
{
    standings_.resize(books_.size());
    for (size_t row = 0; row < books_.size(); ++row)
        standings_[row] = StandingOf(books_[row], libraries);
}

void TResultsTable::SetGridRowCount(int count)
{
    count = std::max(count, 2);
    if (count > gridRowCount_) {
        beginInsertRows({}, gridRowCount_ - 1, count - 2);
        gridRowCount_ = count;
        endInsertRows();
    } else if (count < gridRowCount_) {
        beginRemoveRows({}, count - 1, gridRowCount_ - 2);
        gridRowCount_ = count;
        endRemoveRows();
    }
}

void TResultsTable::SetIsbnList(const QStringList& isbns)
{
    std::vector<TBookData> books(size_t(isbns.size()));
    for (qsizetype i = 0; i < isbns.size(); ++i)
        books[size_t(i)].Isbn = isbns[i];
    books_.swap(books);
    index_.Rebuild(books_);
    UpdateStandings(LibraryNames());
    rowTexts_.resize(books_.size());
    for (size_t row = 0; row < books_.size(); ++row)
        rowTexts_[row] = RowTextOf(books_[row]);

    constexpr qsizetype maxRows = std::numeric_limits<int>::max();
    SetGridRowCount(int(std::min(isbns.size() + 1, maxRows)));
    // Rows that stayed show new records. Resetting the model instead would
    // also reset the column widths the user dragged.
    NotifyRecordsChanged(0, rowCount() - 1, 0, columnCount_ - 1);
}

void TResultsTable::SetAmazonData(std::span<const TBookData> batch)
{
    TCriticalSectionLock lock(lock_);
    qsizetype first = std::numeric_limits<qsizetype>::max();
    qsizetype last = -1;
    const auto notify = [&] {
        if (last >= 0)
            NotifyRecordsChanged(first, last, kColumnTitle, kColumnSalesRank);
    };
    try {
        for (const TBookData& delivered : batch) {
            const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfDelivery(delivered);
            const qsizetype top = key ? index_.FirstRowOf(*key) : -1;
            // The trailing space marks the cell as answered even where the
            // answer lacked the value; readers trim it away.
            for (qsizetype row = top; row >= 0; row = index_.NextRowOf(row)) {
                TBookData& book = books_[size_t(row)];
                book.Title = delivered.Title + u' ';
                book.Amount = delivered.Amount + u' ';
                book.SalesRank = delivered.SalesRank + u' ';
                book.PublicationDate = delivered.PublicationDate + u' ';
                book.DetailPageUrl = delivered.DetailPageUrl;
                book.BookDataFetched = delivered.BookDataFetched;
                book.Author = delivered.Author;
                book.Publisher = delivered.Publisher;
                book.Volume = delivered.Volume;
                book.Edition = delivered.Edition;
                book.Series = delivered.Series;
                book.CoverUrl = delivered.CoverUrl;
                book.CoverSource = delivered.CoverSource;
                rowTexts_[size_t(row)].Words = RowWordsOf(book);
                first = std::min(first, row);
                last = std::max(last, row);
            }
        }
    } catch (...) {
        // The rows filled before the error keep their values; show them.
        notify();
        throw;
    }
    notify();
}

void TResultsTable::SetLibraryResult(const QString& isbn, const QString& result, const QString& libraryName)
{
    SetLibraryAnswer(isbn, TLibraryAnswer::FromSearchResult(result), libraryName);
}

void TResultsTable::SetLibraryAnswer(const QString& isbn, const TLibraryAnswer& answer,
                                     const QString& libraryName)
{
    const std::pair<QString, TLibraryAnswer> one{isbn, answer};
    SetLibraryAnswers(libraryName, std::span(&one, 1));
}

void TResultsTable::SetLibraryAnswers(const QString& libraryName,
                                      std::span<const std::pair<QString, TLibraryAnswer>> answers)
{
    TCriticalSectionLock lock(lock_);
    const QStringList names = LibraryNames();
    const qsizetype library = names.indexOf(libraryName);
    qsizetype first = std::numeric_limits<qsizetype>::max();
    qsizetype last = -1;
    for (const auto& [isbn, answer] : answers) {
        const std::optional<TIsbnRowIndex::Key> key = TIsbnRowIndex::KeyOfIsbn(isbn);
        // Only the first row of a key in the current order: a repeated ISBN's
        // lower rows keep empty library cells.
        const qsizetype row = key ? index_.FirstRowOf(*key) : -1;
        if (row < 0)
            continue;
        TBookData& book = books_[size_t(row)];
        const qsizetype answered = book.LibraryResults.size();
        book.LibraryResults.insert(libraryName, answer);
        if (library < 0)
            continue;
        TRowStanding& standing = standings_[size_t(row)];
        if (book.LibraryResults.size() == answered || !TakeFirstAnswer(standing, answer))
            standing = StandingOf(book, names);
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last < 0)
        return;
    const int column = firstLibraryColumn_ + int(library);
    NotifyRecordsChanged(first, last, column, column);
    if (ShowsAvailability())
        NotifyRecordsChanged(first, last, kColumnAvailability, kColumnAvailability);
}

void TResultsTable::SetBookDataFailure(const QString& isbn, const QString& message)
{
    TCriticalSectionLock lock(lock_);
    TBookData asked;
    asked.Isbn = isbn;
    qsizetype first = std::numeric_limits<qsizetype>::max();
    qsizetype last = -1;
    for (qsizetype row = index_.FirstRowOf(TIsbnRowIndex::KeyOfRecord(asked)); row >= 0; row = index_.NextRowOf(row)) {
        books_[size_t(row)].BookDataFailure = message;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        NotifyRecordsChanged(first, last, kColumnTitle, kColumnSalesRank);
}

void TResultsTable::SetBookDataSource(TBookDataSource source)
{
    bookDataSource_ = source;
    Q_EMIT headerDataChanged(Qt::Horizontal, kColumnTitle, kColumnTitle);
}

TBookDataSource TResultsTable::BookDataSource() const
{
    if (bookDataSource_)
        return *bookDataSource_;
    return config_ ? config_->GetBookDataSource() : TBookDataSource::Amazon;
}

template <typename IndexLess>
void TResultsTable::SortRecords(IndexLess less)
{
    TCriticalSectionLock lock(lock_);
    // Persistent indexes stay where they are: the current cell keeps its
    // position and shows whatever record now stands there.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    if (!books_.empty()) {
        std::vector<size_t> order(books_.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), less);
        std::vector<TBookData> books;
        std::vector<TRowStanding> standings;
        std::vector<TRowText> texts;
        books.reserve(order.size());
        standings.reserve(order.size());
        texts.reserve(order.size());
        for (const size_t from : order) {
            books.push_back(std::move(books_[from]));
            standings.push_back(standings_[from]);
            texts.push_back(std::move(rowTexts_[from]));
        }
        books_.swap(books);
        standings_.swap(standings);
        rowTexts_.swap(texts);
        index_.Rebuild(books_);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT SortFinished();
}

template <typename Less>
void TResultsTable::SortBooks(Less less)
{
    SortRecords([&](size_t x, size_t y) { return less(books_[x], books_[y]); });
}

void TResultsTable::SortByAmount() { SortBooks(CompareByAmount); }

void TResultsTable::SortByPublicationDate() { SortBooks(CompareByPublicationDate); }

void TResultsTable::SortBySalesRank() { SortBooks(CompareBySalesRank); }

void TResultsTable::SortByAvailability()
{
    SortRecords([this](size_t x, size_t y) { return CompareByAvailability(standings_[x], standings_[y]); });
}

QString TResultsTable::GetCellText(int column, int row) const
{
    // Row 0 is the header; its texts come from GetHeaderText.
    if (column < 0 || row < 1 || row > qsizetype(books_.size()))
        return {};
    const TBookData& book = books_[size_t(row - 1)];
    if (column == kColumnIsbn)
        return book.Isbn;
    if (IsBookColumn(column))
        return ShowsBookDataFailure(book, column) ? TLibraryAnswer::kFailureMarker : BookField(book, column);
    if (column == AvailabilityColumn())
        return AvailabilityText(book, LibraryNames());
    const TLibraryAnswer* answer = GetLibraryAnswer(column, row);
    return answer ? answer->CellText() : QString();
}

const TLibraryAnswer* TResultsTable::GetLibraryAnswer(int column, int row) const
{
    if (column < firstLibraryColumn_ || row < 1 || row > qsizetype(books_.size()))
        return nullptr;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    if (library >= names.size())
        return nullptr;
    const auto& results = books_[size_t(row - 1)].LibraryResults;
    const auto found = results.constFind(names[library]);
    return found != results.cend() ? &found.value() : nullptr;
}

bool TResultsTable::HasLendingStatus(int column) const
{
    if (column < firstLibraryColumn_)
        return false;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    return library < names.size() && LibraryHasLendingStatus(names[library]);
}

bool TResultsTable::LibraryHasLendingStatus(const QString& name) const
{
    if (config_ == nullptr)
        return false;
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
    if (column < 1 || row < 1 || row > qsizetype(books_.size()))
        return {};
    if (IsBookColumn(column))
        return GetCellText(column, row).isEmpty() ? QDateTime() : books_[size_t(row - 1)].BookDataFetched;
    const TLibraryAnswer* answer = GetLibraryAnswer(column, row);
    return answer ? answer->Fetched : QDateTime();
}

std::optional<QString> TResultsTable::GetCellFailure(int column, int row) const
{
    if (column < 0 || row < 1 || row > qsizetype(books_.size()))
        return std::nullopt;
    const TBookData& book = books_[size_t(row - 1)];
    if (IsBookColumn(column))
        return ShowsBookDataFailure(book, column) ? std::optional(book.BookDataFailure) : std::nullopt;
    const TLibraryAnswer* answer = GetLibraryAnswer(column, row);
    return answer && answer->IsFailure() ? std::optional(answer->Message) : std::nullopt;
}

QString TResultsTable::GetHeaderText(int column) const
{
    if (column < kFixedColumnCount)
        return FixedColumnHeader(column, BookDataSource());
    if (column == AvailabilityColumn())
        return kAvailabilityHeader;
    const QStringList names = LibraryNames();
    const qsizetype library = column - firstLibraryColumn_;
    return library >= 0 && library < names.size() ? names[library] : QString();
}

QString TResultsTable::GetCellUrl(int column, int row) const
{
    if (column < 1 || row < 1 || row > qsizetype(books_.size()))
        return {};
    QString url;
    if (IsBookColumn(column)) {
        url = books_[size_t(row - 1)].DetailPageUrl;
    } else {
        const TLibraryAnswer* answer = GetLibraryAnswer(column, row);
        url = answer && answer->Kind == TLibraryAnswer::TKind::Found ? answer->Url : QString();
    }
    // Texts this short are no address.
    return url.size() > 2 ? url : QString();
}

void TResultsTable::NotifyRecordsChanged(qsizetype first, qsizetype last, int firstColumn, int lastColumn)
{
    last = std::min<qsizetype>(last, rowCount() - 1);
    lastColumn = std::min(lastColumn, columnCount_ - 1);
    if (first > last || firstColumn > lastColumn)
        return;
    Q_EMIT dataChanged(index(int(first), firstColumn), index(int(last), lastColumn));
}

int TResultsTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : gridRowCount_ - 1;
}

int TResultsTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant TResultsTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    switch (role) {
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_)
        return {};
    return GetHeaderText(section);
}

Qt::ItemFlags TResultsTable::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
