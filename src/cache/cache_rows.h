#pragma once

#include "cache/lookup_cache.h"

#include <QString>

#include <optional>

class QSqlQuery;

// How the rows of the cache's two tables read back as entries, shared by
// every reader of the file so that none reads them differently. Each row is
// read from `first` on, its columns in the order named here.

// The columns of a book row, from title to cover_source.
QString BookRowColumns();
TLookupCache::TBookEntry BookEntryFromRow(const QSqlQuery& query, int first, const QString& isbn);

// The columns of a holding row, from kind to branches.
QString HoldingRowColumns();
// Empty for a row of another kind than found or not held (the file may have
// been changed by anything) and for one no longer fresh at `now` (seconds
// since the epoch).
// The same, however old the row: what a library last said.
std::optional<TLookupCache::THoldingEntry> LastHoldingEntryFromRow(const QSqlQuery& query, int first);
std::optional<TLookupCache::THoldingEntry> HoldingEntryFromRow(const QSqlQuery& query, int first,
                                                               Freshness::TVia via, qint64 now);
