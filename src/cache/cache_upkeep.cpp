/*
 * Runs cache upkeep on one worker thread that the first request starts. Request merges tasks into
 * one pending set under the mutex and wakes Work, which takes the whole set and runs it in Do on a
 * connection of its own. Do checks the file, then removes expired answers and fits the size, the
 * last two only after a quiet spell since the last NoteActivity. A damaged file skips them and is
 * only flagged for TakeDamage. The destructor sets stopping_, interrupts any running statement and
 * joins the thread.
 */
#include "cache/cache_upkeep.h"

#include "cache/cache_check.h"
#include "cache/cache_pruning.h"
#include "cache/cache_use_marker.h"
#include "cache/sqlite_handle.h"
#include "cache/upkeep_record.h"

#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Long enough to outwait a search's writes; nobody waits on this thread.
constexpr int kBusyTimeoutMs = 30000;

// A steady clock, so that setting the wall clock neither shortens nor stretches the quiet wait.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString NewConnectionName()
{
    static std::atomic<int> counter{0};
    // Each Do adds a connection, and Qt needs its name to be unused, so every call takes the next
    // number.
    return QStringLiteral("quillmoor-cache-upkeep-%1").arg(++counter);
}

// Flags are OR'ed and markers appended; the later time is kept, so a pending check plus a later
// prune request runs both, reckoned from the newer now.
void Merge(TCacheUpkeep::TTasks& into, const TCacheUpkeep::TTasks& more)
{
    into.check = into.check || more.check;
    into.leftBehind += more.leftBehind;
    into.pruneExpired = into.pruneExpired || more.pruneExpired;
    into.fitSize = into.fitSize || more.fitSize;
    into.now = std::max(into.now, more.now);
}

} // namespace

TCacheUpkeep::TCacheUpkeep(QString path) : path_(std::move(path))
{
    // Construction counts as activity, so pruning waits a full quiet spell after the cache is
    // made.
    NoteActivity();
}

TCacheUpkeep::~TCacheUpkeep()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // running_ is cleared under this mutex before Do closes its connection, so the handle
        // interrupted here is still open.
        if (running_ != nullptr)
            sqlite3_interrupt(running_);
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TCacheUpkeep::Request(const TTasks& tasks)
{
    // A request without any task starts no thread and leaves the pending set alone.
    if (!tasks.check && !tasks.pruneExpired && !tasks.fitSize)
        return;
    {
        std::lock_guard lock(mutex_);
        Merge(pending_, tasks);
        hasPending_ = true;
        if (!thread_.joinable())
            thread_ = std::thread(&TCacheUpkeep::Work, this);
    }
    wake_.notify_all();
}

void TCacheUpkeep::NoteActivity() { lastActivityMs_ = SteadyMs(); }

void TCacheUpkeep::WaitUntilIdle()
{
    std::unique_lock lock(mutex_);
    // Also returns once stopping, since the worker may then leave tasks undone.
    idle_.wait(lock, [this] { return stopping_ || (!hasPending_ && !busy_); });
}

void TCacheUpkeep::SetQuietBeforePruning(std::chrono::milliseconds quiet)
{
    quietMs_ = quiet.count();
    wake_.notify_all();
}

int TCacheUpkeep::WaitWhileBusy(void* upkeep, int tries)
{
    constexpr int kStepMs = 20;
    // tries counts calls of the handler: 30000 / 20 gives 1500 waits of 20 ms, about 30 s, before
    // 0 makes SQLite give up with a busy error.
    if (static_cast<TCacheUpkeep*>(upkeep)->Stopping() || tries >= kBusyTimeoutMs / kStepMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    return 1;
}

bool TCacheUpkeep::WaitForQuiet()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Example: last activity at 1000 ms, quiet 10000 ms, now 5000 ms leaves 6000 ms. A wake-up
        // recomputes, so a changed quiet or new activity counts.
        const qint64 left = lastActivityMs_ + quietMs_ - SteadyMs();
        if (left <= 0)
            return true;
        wake_.wait_for(lock, std::chrono::milliseconds(left));
    }
    return false;
}

void TCacheUpkeep::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || hasPending_; });
        if (stopping_)
            break;
        // The whole merged set is taken at once; requests made while Do runs form the next batch.
        const TTasks tasks = std::exchange(pending_, TTasks());
        hasPending_ = false;
        busy_ = true;
        // Unlocked so that Request, WaitForQuiet and the destructor need not wait for Do.
        lock.unlock();
        Do(tasks);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    idle_.notify_all();
}

void TCacheUpkeep::Do(const TTasks& tasks)
{
    const QString connection = NewConnectionName();
    bool damaged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path_);
        if (db.open()) {
            {
                std::lock_guard lock(mutex_);
                // Already stopping: no handle is published, so nothing interrupts it, while the
                // Stopping checks below skip the work.
                running_ = stopping_ ? nullptr : SqliteHandleOf(db);
            }
            // Going away must not wait for another program's lock.
            if (sqlite3* handle = SqliteHandleOf(db))
                sqlite3_busy_handler(handle, &TCacheUpkeep::WaitWhileBusy, this);
            const CachePruning::TMayCompact mayCompact = [this] { return WaitForQuiet(); };
            if (tasks.check && !Stopping()) {
                switch (CheckCacheFile(db)) {
                case TCheckOutcome::Damaged:
                    damaged = true;
                    // Markers go only when the check ran to its end; on NotDone they stay, so the
                    // check is due again.
                    TCacheUseMarker::Forget(tasks.leftBehind);
                    break;
                case TCheckOutcome::Sound:
                    UpkeepRecord::SetDone(db, UpkeepRecord::kChecked, tasks.now);
                    TCacheUseMarker::Forget(tasks.leftBehind);
                    break;
                case TCheckOutcome::NotDone:
                    break;
                }
            }
            // A damaged file is set aside as it is: nothing more is done to it.
            if (!damaged && tasks.pruneExpired && WaitForQuiet()) {
                const std::optional<qint64> removed = CachePruning::RemoveExpired(db, tasks.now);
                if (removed)
                    UpkeepRecord::SetDone(db, UpkeepRecord::kPruned, tasks.now);
                // Free pages are given back only when rows were actually removed.
                if (removed.value_or(0) > 0 && !Stopping())
                    CachePruning::GiveBackFreePages(db, mayCompact);
            }
            if (!damaged && tasks.fitSize && !Stopping())
                CachePruning::FitInto(db, [this] { return sizeLimit_.load(); }, mayCompact);
            std::lock_guard lock(mutex_);
            running_ = nullptr;
        }
        db.close();
    }
    // The connection's handle went out of scope above, so Qt can remove it without complaint.
    QSqlDatabase::removeDatabase(connection);
    if (damaged)
        damaged_ = true;
}
