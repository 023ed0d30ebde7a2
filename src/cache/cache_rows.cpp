/*
 * Turns rows of the books and holdings tables into cache entries. Each Columns function gives the
 * select list, and the matching FromRow reads those columns by offset from `first`, so the two
 * must change together. Holding rows are checked for a known kind and, in HoldingEntryFromRow, for
 * freshness before the branches text is parsed.
 */
#include "cache/cache_rows.h"

#include "cache/branches_text.h"

#include <QSqlQuery>
#include <QVariant>

QString BookRowColumns()
{
    return QStringLiteral("title, amount, published, rank, url, fetched,"
                          " author, publisher, volume, edition, series, cover, cover_source");
}

TLookupCache::TBookEntry BookEntryFromRow(const QSqlQuery& query, int first, const QString& isbn)
{
    TLookupCache::TBookEntry entry;
    entry.book.Isbn = isbn;
    entry.book.Title = query.value(first).toString();
    entry.book.Amount = query.value(first + 1).toString();
    entry.book.PublicationDate = query.value(first + 2).toString();
    entry.book.SalesRank = query.value(first + 3).toString();
    entry.book.DetailPageUrl = query.value(first + 4).toString();
    // fetched is stored as whole seconds since the epoch, read back as UTC.
    entry.fetched = QDateTime::fromSecsSinceEpoch(query.value(first + 5).toLongLong(), Qt::UTC);
    entry.book.Author = query.value(first + 6).toString();
    entry.book.Publisher = query.value(first + 7).toString();
    entry.book.Volume = query.value(first + 8).toString();
    entry.book.Edition = query.value(first + 9).toString();
    entry.book.Series = query.value(first + 10).toString();
    entry.book.CoverUrl = query.value(first + 11).toString();
    entry.book.CoverSource = query.value(first + 12).toString();
    return entry;
}

QString HoldingRowColumns() { return QStringLiteral("kind, url, status, fetched, branches, previous_state"); }

std::optional<TLookupCache::THoldingEntry> LastHoldingEntryFromRow(const QSqlQuery& query, int first)
{
    // Column offsets follow HoldingRowColumns: kind, url, status, fetched (first + 3), branches
    // (first + 4), previous_state (first + 5).
    const int kind = query.value(first).toInt();
    if (kind != int(TLibraryAnswer::TKind::Found) && kind != int(TLibraryAnswer::TKind::NotHeld))
        return std::nullopt;
    TLookupCache::THoldingEntry entry;
    entry.answer.Kind = TLibraryAnswer::TKind(kind);
    entry.answer.Url = query.value(first + 1).toString();
    entry.answer.Status = query.value(first + 2).toString();
    entry.answer.Branches = BranchesFromText(query.value(first + 4).toString());
    entry.fetched = QDateTime::fromSecsSinceEpoch(query.value(first + 3).toLongLong(), Qt::UTC);
    // Only a change is worth telling.
    const QString previous = query.value(first + 5).toString();
    // The stored previous state equals the current one when an update did not change it, so
    // Previous stays unset then.
    if (previous != HoldingStateOf(entry.answer))
        entry.answer.Previous = previous;
    return entry;
}

std::optional<TLookupCache::THoldingEntry> HoldingEntryFromRow(const QSqlQuery& query, int first,
                                                               Freshness::TVia via, qint64 now)
{
    // Cheap columns first: a row past its freshness costs no more.
    const int kind = query.value(first).toInt();
    if (kind != int(TLibraryAnswer::TKind::Found) && kind != int(TLibraryAnswer::TKind::NotHeld))
        return std::nullopt;
    // Example: with an age of 6 hours (21600 s) and now 100000, a row fetched at 78000 is below
    // 78400 and gives nothing, while one fetched at 78400 is still fresh.
    if (query.value(first + 3).toLongLong() < now - Freshness::OfHolding(via, TLibraryAnswer::TKind(kind)).count())
        return std::nullopt;
    return LastHoldingEntryFromRow(query, first);
}
