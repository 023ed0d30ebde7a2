#pragma once

#include <QSqlDatabase>

struct sqlite3;

// SQLite's own handle of an open QSQLITE connection, for what Qt does not
// offer (stopping a statement from another thread, running a statement
// through to its end); null for any other connection.
sqlite3* SqliteHandleOf(const QSqlDatabase& db);
