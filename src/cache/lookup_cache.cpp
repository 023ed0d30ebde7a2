#include "cache/lookup_cache.h"

#include "cache/branches_text.h"
#include "cache/cache_rows.h"
#include "cache/cache_upkeep.h"
#include "cache/cache_use_marker.h"
#include "cache/edition_group_text.h"
#include "cache/upkeep_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

#include <QVariant>

#include <atomic>
#include <cstdlib>

namespace {

// SQLite's primary result codes of interest.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

const QString kInUse = QStringLiteral("キャッシュは別のQuillmoorが使用中のため、今回は使いません。");


int PrimaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

bool IsDamage(const QSqlError& error)
{
    const int code = PrimaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

bool IsLock(const QSqlError& error)
{
    const int code = PrimaryCode(error);
    return code == kSqliteBusy || code == kSqliteLocked;
}

// A null QString binds as SQL NULL; every text column holds text.
QVariant Text(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString NewConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("quillmoor-lookup-cache-%1").arg(++counter);
}

// The tables as the first version of the file had them; the columns added
// since come from kAddedColumns, in a new file as in an old one, so that
// both end up alike.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS books ("
    " source TEXT NOT NULL, origin TEXT NOT NULL, isbn TEXT NOT NULL,"
    " title TEXT, amount TEXT, published TEXT, rank TEXT, url TEXT,"
    " fetched INTEGER NOT NULL, PRIMARY KEY (source, origin, isbn)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS holdings ("
    " library TEXT NOT NULL, via INTEGER NOT NULL, origin TEXT NOT NULL, isbn TEXT NOT NULL,"
    " kind INTEGER NOT NULL, url TEXT, status TEXT,"
    " fetched INTEGER NOT NULL, PRIMARY KEY (library, via, origin, isbn)) WITHOUT ROWID",
    UpkeepRecord::kSchema,
    "CREATE TABLE IF NOT EXISTS editions ("
    " origin TEXT NOT NULL, isbn TEXT NOT NULL, editions TEXT NOT NULL,"
    " fetched INTEGER NOT NULL, PRIMARY KEY (origin, isbn)) WITHOUT ROWID",
};

// The full check and the pruning are due again after this long.
constexpr qint64 kUpkeepIntervalSecs = 24 * 3600;

TCacheUpkeep::TTasks SizeFitting(qint64 now)
{
    TCacheUpkeep::TTasks tasks;
    tasks.fitSize = true;
    tasks.now = now;
    return tasks;
}

bool IsDue(const std::optional<qint64>& lastDone, qint64 now)
{
    // A clock set back counts as a day gone by, or the work would wait for it.
    return !lastDone || std::llabs(now - *lastDone) >= kUpkeepIntervalSecs;
}

struct TAddedColumn
{
    const char* table;
    const char* column;
};

// Text columns added to a file of an earlier version; its rows read them as
// empty.
constexpr TAddedColumn kAddedColumns[] = {
    {"books", "author"},  {"books", "publisher"}, {"books", "volume"},       {"books", "edition"},
    {"books", "series"},  {"books", "cover"},     {"books", "cover_source"}, {"holdings", "branches"},
    {"holdings", "previous_state"}, {"holdings", "previous_fetched"},
};

QSet<QString> ColumnsOf(QSqlQuery& query, const QString& table)
{
    QSet<QString> columns;
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return columns;
    while (query.next())
        columns.insert(query.value(1).toString());
    return columns;
}

} // namespace

TLookupCache::TLookupCache(const QString& path, Clock clock, int busyTimeoutMs)
    : path_(path), connection_(NewConnectionName()), clock_(std::move(clock)), busyTimeoutMs_(busyTimeoutMs)
{
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    marker_ = std::make_unique<TCacheUseMarker>(path_);
    leftBehind_ = marker_->LeftBehind();
    upkeep_ = std::make_unique<TCacheUpkeep>(path_);
    upkeep_->SetSizeLimit(kDefaultSizeLimit);
    Open(false);
}

TLookupCache::~TLookupCache()
{
    Flush();
    // The background work stops before the file is let go; the marker goes
    // last, as the sign of a clean close.
    upkeep_.reset();
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    marker_.reset();
}

QString TLookupCache::TakeProblem()
{
    FollowUpkeep();
    return std::exchange(problem_, QString());
}

void TLookupCache::SetSizeLimit(qint64 bytes)
{
    upkeep_->SetSizeLimit(bytes);
    if (usable_ && SizeOnDisk() > bytes)
        upkeep_->Request(SizeFitting(Now()));
}

qint64 TLookupCache::SizeLimit() const { return upkeep_->SizeLimit(); }

void TLookupCache::WaitForUpkeep() { upkeep_->WaitUntilIdle(); }

void TLookupCache::SetQuietBeforePruning(std::chrono::milliseconds quiet)
{
    upkeep_->SetQuietBeforePruning(quiet);
}

void TLookupCache::RequestUpkeep()
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const qint64 now = Now();
    upkeepRequestedAt_ = now;
    TCacheUpkeep::TTasks tasks;
    tasks.now = now;
    // A program that ended without closing the file may have left it torn.
    tasks.check = !leftBehind_.isEmpty() || IsDue(UpkeepRecord::LastDone(db, UpkeepRecord::kChecked), now);
    tasks.leftBehind = std::exchange(leftBehind_, QStringList());
    tasks.pruneExpired = IsDue(UpkeepRecord::LastDone(db, UpkeepRecord::kPruned), now);
    tasks.fitSize = SizeOnDisk() > upkeep_->SizeLimit();
    upkeep_->Request(tasks);
}

void TLookupCache::FollowUpkeep()
{
    if (!upkeep_->TakeDamage())
        return;
    // The check found what the open could not see. The file is let go here,
    // on the thread of this connection, and set aside as at an open; the
    // answers not yet written go into the new one.
    auto books = std::move(pendingBooks_);
    auto holdings = std::move(pendingHoldings_);
    auto editions = std::move(pendingEditions_);
    usable_ = false;
    SetAside();
    Open(true);
    if (usable_) {
        pendingBooks_ = std::move(books);
        pendingHoldings_ = std::move(holdings);
        pendingEditions_ = std::move(editions);
    }
}

void TLookupCache::Fail(const QString& problem)
{
    usable_ = false;
    pendingBooks_.clear();
    pendingHoldings_.clear();
    pendingEditions_.clear();
    if (problem_.isEmpty())
        problem_ = problem;
}

qint64 TLookupCache::Now() const { return clock_().toSecsSinceEpoch(); }

void TLookupCache::Open(bool afterSettingAside)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        Fail(QStringLiteral("キャッシュを使えません: SQLiteのドライバがありません。"));
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    {
        // No handle of the connection may outlive this block: setting a
        // damaged file aside removes the connection, which Qt refuses
        // noisily while one is still held.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
        if (!db.open()) {
            Fail(QStringLiteral("キャッシュ「%1」を開けません: %2").arg(path_, db.lastError().text()));
            return;
        }
    }
    const TPrepared prepared = Prepare();
    if (prepared == TPrepared::Ready)
        RequestUpkeep();
    if (prepared != TPrepared::Damaged)
        return;
    if (afterSettingAside) {
        Fail(QStringLiteral("キャッシュ「%1」を作り直せません。").arg(path_));
        return;
    }
    // Keep the damaged file for a look, and start anew.
    SetAside();
    Open(true);
}

TLookupCache::TPrepared TLookupCache::Prepare()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    TPrepared outcome = TPrepared::Ready;
    const auto run = [&](const QString& statement) {
        if (query.exec(statement))
            return true;
        const QSqlError error = query.lastError();
        if (IsDamage(error)) {
            outcome = TPrepared::Damaged;
        } else {
            outcome = TPrepared::Failed;
            Fail(IsLock(error) ? kInUse : QStringLiteral("キャッシュ「%1」を使えません: %2").arg(path_, error.text()));
        }
        return false;
    };
    // No statement here reads more than the file's first pages, so opening
    // costs the same at any size; the full check runs in the background.
    // A new file is made so that its free pages can be given back without
    // rebuilding it; the setting writes, so it is made only then.
    if (!run(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return outcome;
    const bool fresh = query.next() && query.value(0).toInt() == 0;
    if ((fresh && !run(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"))) || !run(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !run(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return outcome;
    for (const char* statement : kSchema) {
        if (!run(QString::fromLatin1(statement)))
            return outcome;
    }
    for (const TAddedColumn& added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        if (ColumnsOf(query, table).contains(column))
            continue;
        const QString addition = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, column);
        if (query.exec(addition))
            continue;
        // Another program may have added it meanwhile: its column serves as
        // well. Otherwise the second try tells why, as any statement does.
        if (!ColumnsOf(query, table).contains(column) && !run(addition))
            return outcome;
    }
    usable_ = true;
    return TPrepared::Ready;
}

void TLookupCache::SetAside()
{
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
    const QString aside =
        path_ + QStringLiteral(".damaged-") + clock_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(path_, aside);
    QFile::remove(path_ + QStringLiteral("-wal"));
    QFile::remove(path_ + QStringLiteral("-shm"));
    // Those who ended badly are told of by the file set aside.
    TCacheUseMarker::Forget(std::exchange(leftBehind_, QStringList()));
    problem_ = QStringLiteral("キャッシュが壊れていたため、「%1」として退避し、新しく作りました。").arg(aside);
}

QHash<QString, TLookupCache::TBookEntry> TLookupCache::FreshBooks(const TSourceKey& source,
                                                                  const QStringList& isbns)
{
    FollowUpkeep();
    QHash<QString, TBookEntry> fresh;
    if (!usable_)
        return fresh;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT %1 FROM books WHERE source = ? AND origin = ? AND isbn = ? AND fetched >= ?")
                      .arg(BookRowColumns()));
    const qint64 oldest = Now() - Freshness::kBookData.count();
    for (const QString& isbn : isbns) {
        query.addBindValue(Text(source.name));
        query.addBindValue(Text(source.origin));
        query.addBindValue(Text(isbn));
        query.addBindValue(oldest);
        if (!query.exec()) {
            Fail(QStringLiteral("キャッシュを読めません: %1").arg(query.lastError().text()));
            return {};
        }
        if (query.next())
            fresh.insert(isbn, BookEntryFromRow(query, 0, isbn));
    }
    return fresh;
}

QHash<QString, TLookupCache::THoldingEntry> TLookupCache::FreshHoldings(const TLibraryKey& library,
                                                                        const QStringList& isbns)
{
    FollowUpkeep();
    QHash<QString, THoldingEntry> fresh;
    if (!usable_)
        return fresh;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT %1 FROM holdings WHERE library = ? AND via = ? AND origin = ? AND isbn = ?")
                      .arg(HoldingRowColumns()));
    const qint64 now = Now();
    for (const QString& isbn : isbns) {
        query.addBindValue(Text(library.name));
        query.addBindValue(int(library.via));
        query.addBindValue(Text(library.origin));
        query.addBindValue(Text(isbn));
        if (!query.exec()) {
            Fail(QStringLiteral("キャッシュを読めません: %1").arg(query.lastError().text()));
            return {};
        }
        if (!query.next())
            continue;
        if (const auto entry = HoldingEntryFromRow(query, 0, library.via, now))
            fresh.insert(isbn, *entry);
    }
    return fresh;
}

void TLookupCache::PutEditions(const QString& origin, const QString& isbn13, const std::vector<TEdition>& editions)
{
    if (usable_)
        pendingEditions_.push_back({origin, isbn13, EditionGroupText(editions), Now()});
}

void TLookupCache::PutBook(const TSourceKey& source, const QString& isbn, const TBookData& book)
{
    if (usable_)
        pendingBooks_.push_back({source, isbn, book, Now()});
}

void TLookupCache::PutHolding(const TLibraryKey& library, const QString& isbn, const TLibraryAnswer& answer)
{
    // A failure says nothing about the library: the next search asks again.
    if (usable_ && !answer.IsFailure())
        pendingHoldings_.push_back({library, isbn, answer, Now()});
}

void TLookupCache::Flush()
{
    FollowUpkeep();
    // A search flushes every few seconds: the file is compacted only when
    // that has stopped.
    upkeep_->NoteActivity();
    if (usable_ && Now() - upkeepRequestedAt_ >= kUpkeepIntervalSecs)
        RequestUpkeep();
    if (usable_ && SizeOnDisk() > upkeep_->SizeLimit())
        upkeep_->Request(SizeFitting(Now()));
    if (!usable_ || (pendingBooks_.empty() && pendingHoldings_.empty() && pendingEditions_.empty()))
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        Fail(QStringLiteral("キャッシュに書き込めません: %1").arg(db.lastError().text()));
        return;
    }
    QSqlQuery books(db);
    books.prepare(QStringLiteral("INSERT OR REPLACE INTO books"
                                 " (source, origin, isbn, title, amount, published, rank, url, fetched,"
                                 " author, publisher, volume, edition, series, cover, cover_source)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    bool ok = true;
    for (const TPendingBook& pending : pendingBooks_) {
        const TBookData& book = pending.book;
        for (const QVariant& value :
             {Text(pending.source.name), Text(pending.source.origin), Text(pending.isbn), Text(book.Title),
              Text(book.Amount), Text(book.PublicationDate), Text(book.SalesRank), Text(book.DetailPageUrl),
              QVariant(pending.fetched), Text(book.Author), Text(book.Publisher), Text(book.Volume),
              Text(book.Edition), Text(book.Series), Text(book.CoverUrl), Text(book.CoverSource)})
            books.addBindValue(value);
        ok = ok && books.exec();
    }
    QSqlQuery holdings(db);
    // The answer it replaces is kept beside it, as what the library said
    // before (in the words HoldingStateOf uses), with when: what a watch and
    // the grid tell a change by.
    holdings.prepare(QStringLiteral(
        "INSERT INTO holdings (library, via, origin, isbn, kind, url, status, fetched, branches)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (library, via, origin, isbn) DO UPDATE SET"
        " previous_state = CASE holdings.kind WHEN %1 THEN '蔵書なし'"
        " ELSE coalesce(nullif(holdings.status, ''), '蔵書あり') END,"
        " previous_fetched = holdings.fetched, kind = excluded.kind, url = excluded.url,"
        " status = excluded.status, fetched = excluded.fetched, branches = excluded.branches")
                         .arg(int(TLibraryAnswer::TKind::NotHeld)));
    for (const TPendingHolding& pending : pendingHoldings_) {
        for (const QVariant& value :
             {Text(pending.library.name), QVariant(int(pending.library.via)), Text(pending.library.origin),
              Text(pending.isbn), QVariant(int(pending.answer.Kind)), Text(pending.answer.Url),
              Text(pending.answer.Status), QVariant(pending.fetched), Text(BranchesToText(pending.answer.Branches))})
            holdings.addBindValue(value);
        ok = ok && holdings.exec();
    }
    QSqlQuery editions(db);
    editions.prepare(QStringLiteral("INSERT OR REPLACE INTO editions (origin, isbn, editions, fetched) VALUES (?, ?, ?, ?)"));
    for (const TPendingEditions& pending : pendingEditions_) {
        for (const QVariant& value : {Text(pending.origin), Text(pending.isbn13), Text(pending.group), QVariant(pending.fetched)})
            editions.addBindValue(value);
        ok = ok && editions.exec();
    }
    pendingBooks_.clear();
    pendingHoldings_.clear();
    pendingEditions_.clear();
    if (!ok || !db.commit()) {
        const QSqlError error = ok                               ? db.lastError()
                                : books.lastError().isValid()    ? books.lastError()
                                : holdings.lastError().isValid() ? holdings.lastError()
                                                                 : editions.lastError();
        db.rollback();
        Fail(IsLock(error) ? kInUse
                           : QStringLiteral("キャッシュに書き込めません: %1").arg(error.text()));
    }
}

void TLookupCache::Clear()
{
    FollowUpkeep();
    pendingBooks_.clear();
    pendingHoldings_.clear();
    pendingEditions_.clear();
    if (!usable_)
        return;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("DELETE FROM books")) || !query.exec(QStringLiteral("DELETE FROM holdings"))
        || !query.exec(QStringLiteral("DELETE FROM editions"))
        || !query.exec(QStringLiteral("VACUUM")) || !query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
        Fail(QStringLiteral("キャッシュを空にできません: %1").arg(query.lastError().text()));
}

qint64 TLookupCache::SizeOnDisk() const
{
    return QFileInfo(path_).size() + QFileInfo(path_ + QStringLiteral("-wal")).size();
}
