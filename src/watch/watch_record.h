#pragma once

#include "watch/announced_change.h"

#include <QDateTime>
#include <QString>

#include <vector>

// What the watch runs leave for the window: when the last one ended and how,
// and the changes announced since the reader last looked, over as many runs
// as happened meanwhile. Kept in $XDG_STATE_HOME/quillmoor/watch.json.
struct TWatchRecord
{
    QDateTime lastRun; // null: never ran
    int lastExitStatus = 0;
    QString lastSummary; // the run's summary line, as it printed it
    std::vector<TAnnouncedChange> unseen;

    friend bool operator==(const TWatchRecord&, const TWatchRecord&) = default;
};

// The most changes kept unseen: a reader away for months is told of the
// newest.
inline constexpr std::size_t kMaxUnseenChanges = 500;

QString DefaultWatchRecordPath();

// Never raises: a record missing or damaged is an empty one (it only ever
// tells the reader something; a run writes it anew).
TWatchRecord LoadWatchRecord(const QString& path);
// Written atomically. Raises FileError.
void SaveWatchRecord(const QString& path, const TWatchRecord& record);

// A run's end: its time, status and summary, and its changes added to those
// still unseen (the oldest dropped beyond kMaxUnseenChanges).
void NoteWatchRun(TWatchRecord& record, const QDateTime& finished, int exitStatus, const QString& summary,
                  const std::vector<TAnnouncedChange>& changes);
