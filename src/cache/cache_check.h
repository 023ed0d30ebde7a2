#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// The full check of the cache file: every page read, so it costs as much as
// the file is large and never runs where someone waits for it.
enum class TCheckOutcome
{
    Sound,
    Damaged,
    // Stopped, or the file could not be read for another reason (held by
    // another program): nothing is known, and the check is due again.
    NotDone,
};

TCheckOutcome CheckCacheFile(const QSqlDatabase& db);

// Whether SQLite's error says the file is not a sound database.
bool IsDamageError(const QSqlError& error);
