/*
 * Keeps the record that watch runs leave for the window: loads it from JSON, saves it atomically,
 * and folds each run's result in; times are stored as UTC ISO text, and unseen changes are capped
 * at kMaxUnseenChanges.
 */
#include "watch/watch_record.h"

#include "util/atomic_file.h"
#include "util/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A file larger than this is treated as no record rather than read.
constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;

QJsonObject ToJson(const TAnnouncedChange& change)
{
    return {{QStringLiteral("seen"), change.seen.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("library"), change.library},
            {QStringLiteral("before"), change.before},
            {QStringLiteral("after"), change.after},
            {QStringLiteral("isbn"), change.isbn},
            {QStringLiteral("title"), change.title},
            {QStringLiteral("address"), change.address}};
}

TAnnouncedChange ChangeFromJson(const QJsonObject& json)
{
    // A missing key or a value that is not a string reads as empty, so a damaged entry still
    // loads; a time that cannot be parsed becomes an invalid QDateTime.
    const auto text = [&](const char* key) { return json.value(QLatin1StringView(key)).toString(); };
    return {QDateTime::fromString(text("seen"), Qt::ISODate).toUTC(), text("library"), text("before"), text("after"),
            text("isbn"), text("title"), text("address")};
}

} // namespace

QString DefaultWatchRecordPath()
{
    return QDir(ProgramStateFolder()).filePath(QStringLiteral("watch.json"));
}

TWatchRecord LoadWatchRecord(const QString& path)
{
    QFile file(path);
    // A failure to open, which includes a missing file, and an oversized file both give an empty
    // record, so loading never raises.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return {};
    // Invalid JSON or a top-level array gives an empty object, so every field falls to its
    // default.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    TWatchRecord record;
    record.lastRun = QDateTime::fromString(json.value(QLatin1StringView("lastRun")).toString(), Qt::ISODate).toUTC();
    record.lastExitStatus = json.value(QLatin1StringView("lastExitStatus")).toInt();
    record.lastSummary = json.value(QLatin1StringView("lastSummary")).toString();
    for (const QJsonValue& change : json.value(QLatin1StringView("unseen")).toArray()) {
        // Entries that are not objects are skipped; the cap applies when loading, and NoteWatchRun
        // trims again from the front, keeping the newest.
        if (change.isObject() && record.unseen.size() < kMaxUnseenChanges)
            record.unseen.push_back(ChangeFromJson(change.toObject()));
    }
    return record;
}

void SaveWatchRecord(const QString& path, const TWatchRecord& record)
{
    QJsonArray unseen;
    for (const TAnnouncedChange& change : record.unseen)
        unseen.append(ToJson(change));
    const QJsonObject json{{QStringLiteral("lastRun"), record.lastRun.toUTC().toString(Qt::ISODate)},
                           {QStringLiteral("lastExitStatus"), record.lastExitStatus},
                           {QStringLiteral("lastSummary"), record.lastSummary},
                           {QStringLiteral("unseen"), unseen}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFileAtomically(path, QJsonDocument(json).toJson(), TNewFileAccess::Public);
}

void NoteWatchRun(TWatchRecord& record, const QDateTime& finished, int exitStatus, const QString& summary,
                  const std::vector<TAnnouncedChange>& changes)
{
    record.lastRun = finished.toUTC();
    record.lastExitStatus = exitStatus;
    record.lastSummary = summary;
    record.unseen.insert(record.unseen.end(), changes.begin(), changes.end());
    // Drops from the front, where older runs' changes sit: with 498 unseen and 5 new, 503 exceed
    // 500 and the 3 oldest go.
    if (record.unseen.size() > kMaxUnseenChanges)
        record.unseen.erase(record.unseen.begin(), record.unseen.end() - std::ptrdiff_t(kMaxUnseenChanges));
}
