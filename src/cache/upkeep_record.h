#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

// When the cache file was last checked and pruned, kept in the file itself:
// a file set aside takes its record with it, and a new one is looked after
// from its start.
namespace UpkeepRecord {

inline const QString kChecked = QStringLiteral("checked");
inline const QString kPruned = QStringLiteral("pruned");

// The table, made with the others when the file is opened.
inline constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS upkeep (task TEXT PRIMARY KEY, done INTEGER NOT NULL) WITHOUT ROWID";

// Seconds since the epoch; nothing when never done or unreadable.
std::optional<qint64> LastDone(const QSqlDatabase& db, const QString& task);
bool SetDone(const QSqlDatabase& db, const QString& task, qint64 at);

} // namespace UpkeepRecord
