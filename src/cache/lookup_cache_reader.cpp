/*
 * Reads cached book data, holdings and edition groups for whole lists of ISBNs from the SQLite
 * file, through a named Qt connection of its own. Each public read builds a SELECT whose final IN
 * list is left as a %1 marker. It then hands that SELECT and its fixed bind values to ReadChunks,
 * which begins one transaction on first use and keeps it until destruction, so every read shares
 * one snapshot. ReadChunks binds at most 500 ISBNs per execution and passes each row to a callback
 * that decodes it into the result hash. Any failure marks the reader unusable and keeps the first
 * problem text.
 */
#include "cache/lookup_cache_reader.h"

#include "cache/cache_rows.h"
#include "cache/edition_group_text.h"
#include "cache/freshness.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

// ISBNs bound in one query: far below SQLite's limit of variables, and
// large enough that a list of 50,000 takes a hundred queries, not 50,000.
constexpr qsizetype kChunk = 500;

// Qt keeps connections in a process-wide registry by name, so each reader needs its own name; the
// atomic counter keeps names distinct when readers are made on several threads at once.
QString NewConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("quillmoor-lookup-reader-%1").arg(++counter);
}

// A null QString binds as SQL NULL, which matches nothing: the file holds
// empty texts.
QVariant Text(const QString& text) { return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text); }

// Count 3 gives "?,?,?"; count 0 gives an empty string.
QString Placeholders(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(i == 0 ? QStringLiteral("?") : QStringLiteral(",?"));
    return marks;
}

// A library's rows among a chunk of ISBNs; %1 takes the chunk's placeholders.
QString HoldingsSelect()
{
    // Filling %2 with a literal "%1" leaves a marker that ReadChunks fills later with
    // select.arg(Placeholders(count)).
    return QStringLiteral("SELECT isbn, %1 FROM holdings WHERE library = ? AND via = ? AND origin = ? AND isbn IN (%2)")
        .arg(HoldingRowColumns(), QStringLiteral("%1"));
}

} // namespace

TLookupCacheReader::TLookupCacheReader(const QString& path, TLookupCache::Clock clock, int busyTimeoutMs)
    : connection_(NewConnectionName()), clock_(std::move(clock))
{
    // Without a clock the reader uses the current UTC time.
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    // The busy timeout lets a read wait for another program's write lock instead of failing at
    // once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    // A failed open leaves usable_ false, so every later read returns an empty hash.
    if (!db.open()) {
        Fail(QStringLiteral("キャッシュ「%1」を開けません: %2").arg(path, db.lastError().text()));
        return;
    }
    usable_ = true;
}

TLookupCacheReader::~TLookupCacheReader()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (reading_)
            db.rollback(); // nothing was written: this only lets go of the snapshot
        db.close();
    }
    // Qt's removeDatabase comes after the inner block has dropped its QSqlDatabase handle, because
    // Qt warns when a connection is removed while still in use.
    QSqlDatabase::removeDatabase(connection_);
}

void TLookupCacheReader::Fail(const QString& problem)
{
    usable_ = false;
    // Only the first problem is kept; later failures never overwrite it.
    if (problem_.isEmpty())
        problem_ = problem;
}

bool TLookupCacheReader::BeginReading()
{
    // Once begun, the transaction stays open for the reader's whole life, so later reads see the
    // same snapshot as the first.
    if (reading_)
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        Fail(QStringLiteral("キャッシュを読めません: %1").arg(db.lastError().text()));
        return false;
    }
    reading_ = true;
    return true;
}

bool TLookupCacheReader::ReadChunks(const QString& select, const QVariantList& fixed, const QStringList& isbns,
                                    const Stop& stop, const std::function<void(const QSqlQuery&)>& row)
{
    // Even an empty list begins the transaction; the loop then runs zero times and the read
    // reports success.
    if (!usable_ || !BeginReading())
        return false;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    // Starting at -1 forces a prepare before the first chunk.
    qsizetype prepared = -1;
    for (qsizetype first = 0; first < isbns.size(); first += kChunk) {
        // Stop is asked only before each chunk, never between the rows of one.
        if (stop && stop())
            return false;
        // For 1,203 ISBNs the chunks are 500, 500 and 203: the statement is prepared for 500,
        // reused once, then prepared again for 203.
        const qsizetype count = std::min(kChunk, isbns.size() - first);
        // Every full chunk shares one statement; only the last may differ.
        if (count != prepared) {
            if (!query.prepare(select.arg(Placeholders(count)))) {
                Fail(QStringLiteral("キャッシュを読めません: %1").arg(query.lastError().text()));
                return false;
            }
            prepared = count;
        }
        // Binding is positional: the fixed values match the marks before IN, then the chunk's
        // ISBNs fill the IN list.
        for (const QVariant& value : fixed)
            query.addBindValue(value);
        for (qsizetype i = first; i < first + count; ++i)
            query.addBindValue(Text(isbns[i]));
        if (!query.exec()) {
            Fail(QStringLiteral("キャッシュを読めません: %1").arg(query.lastError().text()));
            return false;
        }
        while (query.next())
            row(query);
        // next() returning false can mean an error as well as the end of rows; lastError tells the
        // two apart.
        if (query.lastError().isValid()) {
            Fail(QStringLiteral("キャッシュを読めません: %1").arg(query.lastError().text()));
            return false;
        }
        // Releasing the result set before the next bind and exec keeps the reused statement from
        // holding rows of the previous chunk.
        query.finish();
    }
    return true;
}

QHash<QString, TLookupCache::TBookEntry> TLookupCacheReader::FreshBooks(const TLookupCache::TSourceKey& source,
                                                                        const QStringList& isbns, const Stop& stop)
{
    QHash<QString, TLookupCache::TBookEntry> fresh;
    fresh.reserve(isbns.size());
    // Freshness is decided in SQL here: only rows whose fetched time is at or past this cutoff
    // come back.
    const qint64 oldest = clock_().toSecsSinceEpoch() - Freshness::kBookData.count();
    const QString select =
        QStringLiteral("SELECT isbn, %1 FROM books WHERE source = ? AND origin = ? AND fetched >= ? AND isbn IN (%2)")
            .arg(BookRowColumns(), QStringLiteral("%1"));
    const bool read = ReadChunks(select, {Text(source.name), Text(source.origin), oldest}, isbns, stop,
                                 [&](const QSqlQuery& query) {
                                     const QString isbn = query.value(0).toString();
                                     fresh.insert(isbn, BookEntryFromRow(query, 1, isbn));
                                 });
    // A stopped or failed read discards the chunks already gathered.
    return read ? fresh : QHash<QString, TLookupCache::TBookEntry>();
}

QHash<QString, TLookupCache::THoldingEntry> TLookupCacheReader::FreshHoldings(const TLookupCache::TLibraryKey& library,
                                                                              const QStringList& isbns, const Stop& stop)
{
    QHash<QString, TLookupCache::THoldingEntry> fresh;
    fresh.reserve(isbns.size());
    // Holdings freshness is judged row by row by HoldingEntryFromRow with this time and the way
    // the library was asked; rows it rejects are left out.
    const qint64 now = clock_().toSecsSinceEpoch();
    const QString select = HoldingsSelect();
    const bool read = ReadChunks(select, {Text(library.name), int(library.via), Text(library.origin)}, isbns, stop,
                                 [&](const QSqlQuery& query) {
                                     if (auto entry = HoldingEntryFromRow(query, 1, library.via, now))
                                         fresh.insert(query.value(0).toString(), std::move(*entry));
                                 });
    return read ? fresh : QHash<QString, TLookupCache::THoldingEntry>();
}

QHash<QString, std::vector<TEdition>> TLookupCacheReader::FreshEditions(const QString& origin,
                                                                        const QStringList& isbn13s, const Stop& stop)
{
    QHash<QString, std::vector<TEdition>> fresh;
    const qint64 oldest = clock_().toSecsSinceEpoch() - Freshness::kEditionGroups.count();
    const QString select =
        QStringLiteral("SELECT isbn, editions FROM editions WHERE origin = ? AND fetched >= ? AND isbn IN (%1)");
    const bool read = ReadChunks(select, {Text(origin), oldest}, isbn13s, stop, [&](const QSqlQuery& query) {
        fresh.insert(query.value(0).toString(), EditionGroupFromText(query.value(1).toString()));
    });
    return read ? fresh : QHash<QString, std::vector<TEdition>>();
}

QHash<QString, TLookupCache::THoldingEntry> TLookupCacheReader::LastHoldings(const TLookupCache::TLibraryKey& library,
                                                                             const QStringList& isbns, const Stop& stop)
{
    QHash<QString, TLookupCache::THoldingEntry> last;
    last.reserve(isbns.size());
    // This is the same query as FreshHoldings with no time limit; LastHoldingEntryFromRow decides
    // which rows are kept.
    const QString select = HoldingsSelect();
    const bool read = ReadChunks(select, {Text(library.name), int(library.via), Text(library.origin)}, isbns, stop,
                                 [&](const QSqlQuery& query) {
                                     if (auto entry = LastHoldingEntryFromRow(query, 1))
                                         last.insert(query.value(0).toString(), std::move(*entry));
                                 });
    return read ? last : QHash<QString, TLookupCache::THoldingEntry>();
}
