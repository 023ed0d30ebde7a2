#include "cache/cache_pruning.h"

#include "cache/sqlite_handle.h"

#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace CachePruning {

namespace {

// SQLite's auto_vacuum value of a file whose free pages can be given back
// one step at a time.
constexpr int kIncrementalVacuum = 2;

std::optional<qint64> Number(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// The last second at which an answer of this age is still of use.
qint64 Oldest(qint64 now, Freshness::Age freshness) { return now - (freshness + kKeptBeyondFreshness).count(); }

// Runs the deletions in one transaction; the rows they removed.
std::optional<qint64> Delete(const QSqlDatabase& db, const std::vector<std::pair<QString, QVariantList>>& deletions)
{
    QSqlDatabase handle = db;
    if (!handle.transaction())
        return std::nullopt;
    qint64 removed = 0;
    for (const auto& [statement, values] : deletions) {
        QSqlQuery query(db);
        query.prepare(statement);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            handle.rollback();
            return std::nullopt;
        }
        removed += query.numRowsAffected();
    }
    if (!handle.commit()) {
        handle.rollback();
        return std::nullopt;
    }
    return removed;
}

bool Run(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        return false;
    while (query.next()) {
    }
    return true;
}

// Writes the log back into the file and empties it, so that both shrink.
// That waits for readers and holds writers off meanwhile: never long (the
// waits of this connection stay that short from here on).
bool Checkpoint(const QSqlDatabase& db)
{
    return Run(db, QStringLiteral("PRAGMA busy_timeout = 1000")) && Run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool Compact(const QSqlDatabase& db, const TMayCompact& mayCompact)
{
    if (!mayCompact())
        return false;
    // Set before VACUUM, the mode is what the rebuilt file gets.
    return Run(db, QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL")) && Run(db, QStringLiteral("VACUUM"))
           && Checkpoint(db);
}

} // namespace

std::optional<qint64> RemoveExpired(const QSqlDatabase& db, qint64 now)
{
    using Freshness::TVia;
    using TKind = TLibraryAnswer::TKind;
    return Delete(
        db,
        {{QStringLiteral("DELETE FROM books WHERE fetched < ?"), {Oldest(now, Freshness::kBookData)}},
         {QStringLiteral("DELETE FROM editions WHERE fetched < ?"), {Oldest(now, Freshness::kEditionGroups)}},
         {QStringLiteral("DELETE FROM holdings WHERE via <> ? AND fetched < ?"),
          {int(TVia::Calil), Oldest(now, Freshness::OfHolding(TVia::Catalogue, TKind::Found))}},
         {QStringLiteral("DELETE FROM holdings WHERE via = ? AND kind = ? AND fetched < ?"),
          {int(TVia::Calil), int(TKind::NotHeld), Oldest(now, Freshness::OfHolding(TVia::Calil, TKind::NotHeld))}},
         {QStringLiteral("DELETE FROM holdings WHERE via = ? AND kind <> ? AND fetched < ?"),
          {int(TVia::Calil), int(TKind::NotHeld), Oldest(now, Freshness::OfHolding(TVia::Calil, TKind::Found))}}});
}

qint64 UsedBytes(const QSqlDatabase& db)
{
    const qint64 pageSize = Number(db, QStringLiteral("PRAGMA page_size")).value_or(0);
    const qint64 pages = Number(db, QStringLiteral("PRAGMA page_count")).value_or(0);
    const qint64 free = Number(db, QStringLiteral("PRAGMA freelist_count")).value_or(0);
    return (pages - free) * pageSize;
}

bool FitInto(const QSqlDatabase& db, const std::function<qint64()>& limit, const TMayCompact& mayCompact)
{
    // Removing holds writers off too: it waits for the same quiet, and the
    // limit is the one set by then.
    if (UsedBytes(db) > limit() && !mayCompact())
        return false;
    const qint64 limitBytes = limit();
    if (limitBytes <= 0)
        return true;
    const qint64 target = limitBytes / 10 * 9;
    // Removed rows leave half-empty pages behind, so what a removal gives
    // is known only once the file is compacted: a few rounds at most.
    for (int round = 0; round < 3; ++round) {
        const qint64 used = UsedBytes(db);
        if (used <= limitBytes)
            break;
        const std::optional<qint64> rows = Number(
            db, QStringLiteral("SELECT (SELECT count(*) FROM books) + (SELECT count(*) FROM holdings)"
                               " + (SELECT count(*) FROM editions)"));
        if (!rows)
            return false;
        if (*rows > 0) {
            // Rows are taken to be of one size: a share of the bytes is that
            // share of the rows, the oldest first.
            const qint64 excess = std::min(*rows, *rows * (used - target) / used + 1);
            const std::optional<qint64> cutoff =
                Number(db, QStringLiteral("SELECT fetched FROM (SELECT fetched FROM books UNION ALL"
                                          " SELECT fetched FROM holdings UNION ALL SELECT fetched FROM editions)"
                                          " ORDER BY fetched LIMIT 1 OFFSET %1")
                               .arg(excess - 1));
            if (!cutoff)
                return false;
            if (!Delete(db, {{QStringLiteral("DELETE FROM books WHERE fetched <= ?"), {*cutoff}},
                             {QStringLiteral("DELETE FROM holdings WHERE fetched <= ?"), {*cutoff}},
                             {QStringLiteral("DELETE FROM editions WHERE fetched <= ?"), {*cutoff}}}))
                return false;
        }
        if (!Compact(db, mayCompact))
            return false;
    }
    return GiveBackFreePages(db, mayCompact) && UsedBytes(db) <= limitBytes;
}

bool GiveBackFreePages(const QSqlDatabase& db, const TMayCompact& mayCompact)
{
    if (Number(db, QStringLiteral("PRAGMA auto_vacuum")).value_or(0) != kIncrementalVacuum)
        return Compact(db, mayCompact);
    // The file shrinks when the log is written back into it.
    // Each step of it frees one page, and Qt steps a statement without
    // columns only once.
    sqlite3* handle = SqliteHandleOf(db);
    return handle != nullptr && sqlite3_exec(handle, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr) == SQLITE_OK
           && Checkpoint(db);
}

} // namespace CachePruning
