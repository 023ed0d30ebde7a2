/*
 * Runs one request to a service with pauses. Each attempt first waits for a turn from the pacer of
 * the service's base URL. On a 429 or 503 answer, it waits until the time taken from the error's
 * retry-after value, or a default wait, and tries again. There are at most kTries attempts. A stop
 * ends any wait with a cancelled HttpError. The notice is told of each wait and then cleared.
 */
#include "pacing/polite_caller.h"

#include "pacing/request_pacer.h"
#include "pacing/retry_after.h"
#include "pacing/service_clock.h"
#include "util/error.h"

#include <QDateTime>

namespace {

bool AsksToWait(const HttpError& error)
{
    return error.kind() == HttpError::TKind::Status && (error.status() == 429 || error.status() == 503);
}

} // namespace

// A null clock is replaced by a default TServiceClock, so clock_ is never null afterwards.
TPoliteCaller::TPoliteCaller(TServiceManners manners, std::shared_ptr<const TServiceClock> clock, TStop stop,
                             TNotice notice)
    : manners_(std::move(manners)), clock_(clock ? std::move(clock) : std::make_shared<TServiceClock>()),
      stop_(std::move(stop)), notice_(std::move(notice))
{
}

QString TPoliteCaller::WaitingNotice(const QString& serviceName, qint64 resumeAtMs)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(resumeAtMs).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("%1の混雑のため %2 まで待機中").arg(serviceName, time);
}

void TPoliteCaller::ThrowStopped() const
{
    throw HttpError(QStringLiteral("%1への問い合わせを中止しました").arg(manners_.name), HttpError::TKind::Cancelled);
}

qint64 TPoliteCaller::TakeTurn() const
{
    // Without an interval there is no turn to wait for, whatever callers on
    // other clocks took before.
    if (manners_.intervalMs <= 0)
        return clock_->NowMs();
    return TRequestPacer::For(manners_.baseUrl).TakeTurn(manners_.intervalMs, *clock_);
}

std::optional<qint64> TPoliteCaller::RetryAt(const HttpError& error, int tries) const
{
    if (!AsksToWait(error) || tries >= kTries)
        return std::nullopt;
    const qint64 now = clock_->NowMs();
    // Attempt 1 uses the first default wait and attempt 2 the second; max keeps the index at 0 or
    // above.
    return now + RetryAfterMs(error.retryAfter(), now).value_or(kDefaultWaitsMs[size_t(std::max(tries, 1) - 1)]);
}

void TPoliteCaller::Run(const std::function<void()>& request)
{
    for (int attempt = 1;; ++attempt) {
        // A stop already asked for, or a wait for the turn that does not complete, ends the run
        // before the request is sent.
        if ((stop_ && stop_()) || !clock_->WaitUntil(TakeTurn(), stop_))
            ThrowStopped();
        qint64 resumeAt = 0;
        try {
            request();
            return;
        } catch (const HttpError& error) {
            const std::optional<qint64> retryAt = RetryAt(error, attempt);
            if (!retryAt)
                throw;
            resumeAt = *retryAt;
        }
        if (notice_)
            notice_(WaitingNotice(manners_.name, resumeAt));
        const bool waited = clock_->WaitUntil(resumeAt, stop_);
        if (notice_)
            notice_(QString());
        if (!waited)
            ThrowStopped();
    }
}
