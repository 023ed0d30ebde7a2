/*
 * Reads and writes the upkeep table, one row per task holding the time it was last done, so each
 * task keeps only its latest time.
 */
#include "cache/upkeep_record.h"

#include <QSqlQuery>
#include <QVariant>

namespace UpkeepRecord {

std::optional<qint64> LastDone(const QSqlDatabase& db, const QString& task)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT done FROM upkeep WHERE task = ?"));
    query.addBindValue(task);
    // A failed query and a task with no row both give nothing, so a caller cannot tell them apart.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool SetDone(const QSqlDatabase& db, const QString& task, qint64 at)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO upkeep (task, done) VALUES (?, ?)"));
    query.addBindValue(task);
    query.addBindValue(at);
    return query.exec();
}

} // namespace UpkeepRecord
