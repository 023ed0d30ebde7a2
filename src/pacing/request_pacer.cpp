#include "pacing/request_pacer.h"

#include "pacing/service_clock.h"

#include <QHash>

#include <algorithm>
#include <memory>

TRequestPacer& TRequestPacer::For(const QString& baseUrl)
{
    static std::mutex registryMutex;
    static QHash<QString, std::shared_ptr<TRequestPacer>> pacers;
    std::lock_guard lock(registryMutex);
    std::shared_ptr<TRequestPacer>& pacer = pacers[baseUrl];
    if (!pacer)
        pacer = std::make_shared<TRequestPacer>();
    return *pacer;
}

bool TRequestPacer::WaitTurn(qint64 intervalMs, const TServiceClock& clock, const std::function<bool()>& stop)
{
    // The waiting is done outside the lock, so that one waiter never holds
    // up another's turn.
    return clock.WaitUntil(TakeTurn(intervalMs, clock), stop);
}

qint64 TRequestPacer::TakeTurn(qint64 intervalMs, const TServiceClock& clock)
{
    // Turns are handed out in order under the lock.
    std::lock_guard lock(mutex_);
    const qint64 now = clock.NowMs();
    const qint64 turnMs = started_ ? std::max(now, lastStartMs_ + std::max<qint64>(intervalMs, 0)) : now;
    lastStartMs_ = turnMs;
    started_ = true;
    return turnMs;
}
