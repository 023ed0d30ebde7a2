#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Looks after the cache file on a thread and a connection of its own, so
// that nobody waits for it: the full check, removing answers past their
// use, and keeping the file under its size limit.
//
// A damage the check finds is only told (TakeDamage): the cache in use acts
// on it on its own thread. Going away stops the work at once; what was not
// done is due again at the next open.
class TCacheUpkeep final
{
public:
    struct TTasks
    {
        bool check = false;
        // Markers of programs that ended without closing the file: removed
        // once the check has run to its end.
        QStringList leftBehind;
        bool pruneExpired = false;
        bool fitSize = false;
        // When they were asked for, by the cache's clock (seconds since the
        // epoch): what is past its use is reckoned from it.
        qint64 now = 0;
    };

    explicit TCacheUpkeep(QString path);
    ~TCacheUpkeep();
    TCacheUpkeep(const TCacheUpkeep&) = delete;
    TCacheUpkeep& operator=(const TCacheUpkeep&) = delete;

    // Adds tasks; they run after those already asked for.
    void Request(const TTasks& tasks);

    // The most bytes the file may take (0: no limit).
    void SetSizeLimit(qint64 bytes) { sizeLimit_ = bytes; }
    qint64 SizeLimit() const { return sizeLimit_; }

    // Removing answers and compacting the file hold every writer off while
    // they run, so they wait until the cache has been left alone this long
    // (nothing flushed): a search in progress flushes every few seconds.
    void NoteActivity();
    void SetQuietBeforePruning(std::chrono::milliseconds quiet);

    // True once after the check found the file damaged; its connection is
    // closed by then.
    bool TakeDamage() { return damaged_.exchange(false); }

    // Returns when every task asked for is done.
    void WaitUntilIdle();

private:
    void Work();
    void Do(const TTasks& tasks);
    bool WaitForQuiet();
    bool Stopping() const { return stopping_; }
    // SQLite's busy handler: waits for another connection's lock as long as
    // the upkeep is not told to stop.
    static int WaitWhileBusy(void* upkeep, int tries);

    const QString path_;
    std::atomic<qint64> sizeLimit_{0};
    std::atomic<qint64> quietMs_{10000};
    std::atomic<qint64> lastActivityMs_{0};
    std::atomic<bool> damaged_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    TTasks pending_;
    bool hasPending_ = false;
    bool busy_ = false;
    std::atomic<bool> stopping_{false};
    sqlite3* running_ = nullptr;
    std::thread thread_;
};
