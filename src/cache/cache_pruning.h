#pragma once

#include "cache/freshness.h"

#include <QSqlDatabase>

#include <functional>
#include <optional>

// Keeping the cache file small: answers past their longest use go, and a
// file grown past its limit loses its oldest answers until it fits again.
// Runs on the upkeep's own connection, in short transactions, so that
// another connection reading or writing meanwhile only waits a moment.
namespace CachePruning {

// An answer is of use for its freshness and, as a "last known" answer, this
// much longer; after that nothing reads it again.
inline constexpr Freshness::Age kKeptBeyondFreshness = std::chrono::days(30);

// Removes the answers past their longest use at `now` (seconds since the
// epoch); the rows removed, or nothing when it failed.
std::optional<qint64> RemoveExpired(const QSqlDatabase& db, qint64 now);

// Bytes the answers take in the file (free pages not counted).
qint64 UsedBytes(const QSqlDatabase& db);

// Asked before the file is compacted, which holds writers off for as long
// as it takes: false when it is not to happen now.
using TMayCompact = std::function<bool()>;

// When the answers take more than the limit (bytes; 0: none), removes the
// oldest until what is left takes at most nine tenths of it and compacts the
// file; then gives free pages back, so that the file really shrinks. False
// when it failed or was not allowed to compact.
bool FitInto(const QSqlDatabase& db, const std::function<qint64()>& limit, const TMayCompact& mayCompact);

// Gives the pages freed by removed rows back to the file system: cheaply
// where the file allows it, otherwise by compacting it (once: a compacted
// file allows it from then on).
bool GiveBackFreePages(const QSqlDatabase& db, const TMayCompact& mayCompact);

} // namespace CachePruning
