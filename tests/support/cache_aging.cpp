/*
 * Ages every remembered lookup in a cache folder by subtracting `seconds` from the fetched column
 * of each holdings row in its lookups.sqlite file, through a named SQLite connection.
 */
#include "support/cache_aging.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

bool AgeRememberedHoldings(const QString& cacheFolder, qint64 seconds)
{
    const QString name = QStringLiteral("aging");
    bool aged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(cacheFolder).filePath(QStringLiteral("lookups.sqlite")));
        QSqlQuery query(db);
        aged = db.open() && query.exec(QStringLiteral("UPDATE holdings SET fetched = fetched - %1").arg(seconds));
    }
    // The scope above destroys db and query first; Qt wants no live handle when the connection is
    // removed.
    QSqlDatabase::removeDatabase(name);
    return aged;
}
