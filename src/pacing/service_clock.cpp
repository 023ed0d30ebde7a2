/*
 * Gives the time on a clock that is either the wall clock or one running factor times as fast from
 * its creation, and sleeps until a time on it in short naps that each check a stop.
 */
#include "pacing/service_clock.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <cmath>

TServiceClock::TServiceClock() : TServiceClock(1.0) {}

TServiceClock::TServiceClock(double factor) : factor_(factor), originMs_(QDateTime::currentMSecsSinceEpoch())
{
    sinceOrigin_.start();
}

std::shared_ptr<const TServiceClock> TServiceClock::Accelerated(double factor)
{
    return std::shared_ptr<const TServiceClock>(new TServiceClock(factor));
}

qint64 TServiceClock::NowMs() const
{
    if (factor_ == 1.0)
        return QDateTime::currentMSecsSinceEpoch();
    // For example, with factor 1000, 2 ms of real time since creation put the clock 2000 ms past
    // its starting time.
    return originMs_ + qint64(std::floor(double(sinceOrigin_.nsecsElapsed()) * factor_ / 1e6));
}

qint64 TServiceClock::RealMsFor(qint64 clockMs) const { return qint64(std::ceil(double(clockMs) / factor_)); }

bool TServiceClock::WaitUntil(qint64 whenMs, const std::function<bool()>& stop) const
{
    // Short naps: a cancelled search ends promptly.
    constexpr qint64 kNapMs = 20;
    for (;;) {
        if (stop && stop())
            return false;
        const qint64 left = whenMs - NowMs();
        if (left <= 0)
            return true;
        QThread::msleep(quint64(std::clamp<qint64>(RealMsFor(left), 1, kNapMs)));
    }
}
