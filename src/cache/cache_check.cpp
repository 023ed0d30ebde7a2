/*
 * Runs SQLite's quick_check on the connection and sorts the result into sound, damaged or not
 * done, telling damage from other failures by the primary result code.
 */
#include "cache/cache_check.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

} // namespace

bool IsDamageError(const QSqlError& error)
{
    bool ok = false;
    // Extended codes keep the primary code in the low byte: 267 masks to 11, the corrupt code.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

TCheckOutcome CheckCacheFile(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return IsDamageError(query.lastError()) ? TCheckOutcome::Damaged : TCheckOutcome::NotDone;
    // A sound file answers one row, "ok"; a damaged one a row per fault.
    if (!query.next())
        return IsDamageError(query.lastError()) ? TCheckOutcome::Damaged : TCheckOutcome::NotDone;
    // Only the first row is read: any text but "ok" there means the check listed faults.
    return query.value(0).toString() == u"ok" ? TCheckOutcome::Sound : TCheckOutcome::Damaged;
}
