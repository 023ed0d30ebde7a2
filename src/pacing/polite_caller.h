#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class HttpError;
class TServiceClock;

// How a live service wants to be asked.
struct TServiceManners
{
    // As the reader knows the service ("国立国会図書館サーチ").
    QString name;
    // Requests to the same address share one pace (see TRequestPacer).
    QString baseUrl;
    // The least time between the starts of two requests; 0: no pacing.
    qint64 intervalMs = 0;
};

// Asks a live service the way it wants to be asked: at its pace, and
// patiently when it is busy. An answer 429 (Too Many Requests) or 503
// (Service Unavailable) is a request to wait, not a failure: the caller waits
// as the answer's Retry-After says, or by the table below without one, and
// asks again, up to kTries requests in all. While it waits the notice says
// until when; a stop ends the wait at once.
class TPoliteCaller final
{
public:
    using TStop = std::function<bool()>;
    // Receives the waiting notice, and an empty text when the wait is over.
    using TNotice = std::function<void(const QString&)>;

    static constexpr int kTries = 3;
    // The waits before the second, third (and a fourth) request when the
    // service does not say how long.
    static constexpr std::array<qint64, 3> kDefaultWaitsMs{5'000, 15'000, 45'000};

    TPoliteCaller(TServiceManners manners, std::shared_ptr<const TServiceClock> clock, TStop stop, TNotice notice);

    // Runs `request` (one HTTP request that raises HttpError when it fails)
    // under these manners and gives its result. Raises the last HttpError
    // when the tries are used up, any other error of the request at once,
    // and an HttpError of kind Cancelled when stopped while waiting.
    template <class F>
    auto Call(F&& request) -> std::invoke_result_t<F&>
    {
        using TResult = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<TResult>) {
            Run([&] { request(); });
        } else {
            std::optional<TResult> result;
            Run([&] { result.emplace(request()); });
            return std::move(*result);
        }
    }

    // For a caller that keeps several requests going at once and so cannot
    // wait inside Call: it takes each request's turn with TakeTurn() and
    // starts the request no sooner than the time given, and after a
    // request failed with `error` on its `tries`-th try asks RetryAt() when
    // to send it again, showing WaitingNotice() meanwhile. Nothing: the
    // error stands (not a busy answer, or the tries are used up).
    qint64 TakeTurn() const;
    std::optional<qint64> RetryAt(const HttpError& error, int tries) const;

    // The notice shown while waiting until `resumeAtMs`.
    static QString WaitingNotice(const QString& serviceName, qint64 resumeAtMs);

    const TServiceManners& Manners() const { return manners_; }

private:
    void Run(const std::function<void()>& request);
    [[noreturn]] void ThrowStopped() const;

    TServiceManners manners_;
    std::shared_ptr<const TServiceClock> clock_;
    TStop stop_;
    TNotice notice_;
};
