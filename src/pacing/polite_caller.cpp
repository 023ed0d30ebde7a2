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

void TPoliteCaller::Run(const std::function<void()>& request)
{
    // Without an interval there is no turn to wait for, whatever callers on
    // other clocks took before.
    TRequestPacer* pacer = manners_.intervalMs > 0 ? &TRequestPacer::For(manners_.baseUrl) : nullptr;
    for (int attempt = 1;; ++attempt) {
        if ((stop_ && stop_()) || (pacer != nullptr && !pacer->WaitTurn(manners_.intervalMs, *clock_, stop_)))
            ThrowStopped();
        qint64 waitMs = 0;
        try {
            request();
            return;
        } catch (const HttpError& error) {
            if (!AsksToWait(error) || attempt >= kTries)
                throw;
            const qint64 now = clock_->NowMs();
            waitMs = RetryAfterMs(error.retryAfter(), now).value_or(kDefaultWaitsMs[size_t(attempt - 1)]);
        }
        const qint64 resumeAt = clock_->NowMs() + waitMs;
        if (notice_)
            notice_(WaitingNotice(manners_.name, resumeAt));
        const bool waited = clock_->WaitUntil(resumeAt, stop_);
        if (notice_)
            notice_(QString());
        if (!waited)
            ThrowStopped();
    }
}
