#pragma once

#include <QString>

#include <functional>
#include <mutex>

class TServiceClock;

// Keeps the requests to one service apart: a request starts no sooner than
// the interval after the one before it started. One pacer per service
// address for the whole process, so that a search stopped and started again
// at once, or two searches side by side, do not ask faster together.
class TRequestPacer final
{
public:
    // The pacer of the service at this base URL.
    static TRequestPacer& For(const QString& baseUrl);

    // Waits until a request may start and takes that turn: true when the
    // turn has come, false when `stop` said so first (the turn stays taken,
    // which only ever makes the next request wait longer).
    bool WaitTurn(qint64 intervalMs, const TServiceClock& clock, const std::function<bool()>& stop);
    // Takes the next turn without waiting for it: the time on `clock` when
    // the request may start. For callers that keep other requests going
    // meanwhile.
    qint64 TakeTurn(qint64 intervalMs, const TServiceClock& clock);

private:
    std::mutex mutex_;
    qint64 lastStartMs_ = 0;
    bool started_ = false;
};
