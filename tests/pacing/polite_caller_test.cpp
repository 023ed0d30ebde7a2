#include "libraries/http_client.h"
#include "pacing/polite_caller.h"
#include "pacing/retry_after.h"
#include "pacing/service_clock.h"
#include "support/loopback_server.h"
#include "util/error.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kNow = 1'780'000'000'000; // a moment in 2026

TEST(RetryAfter, SecondsOrAnHttpDateWithinTenMinutes)
{
    EXPECT_EQ(RetryAfterMs(QStringLiteral("2"), kNow), 2000);
    EXPECT_EQ(RetryAfterMs(QStringLiteral(" 0 "), kNow), 0);
    const QDateTime in90s = QDateTime::fromMSecsSinceEpoch(kNow + 90'000, Qt::UTC);
    const QString date = QLocale::c().toString(in90s, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" GMT");
    EXPECT_EQ(RetryAfterMs(date, kNow), 90'000);
    EXPECT_EQ(RetryAfterMs(QStringLiteral("Thu, 01 Jan 2004 00:00:00 GMT"), kNow), 0); // past: at once
    EXPECT_EQ(RetryAfterMs(QStringLiteral("86400"), kNow), kMaxRetryAfterMs);
    EXPECT_EQ(RetryAfterMs(QStringLiteral("99999999999999999999"), kNow), std::nullopt);
    EXPECT_EQ(RetryAfterMs(QStringLiteral("-5"), kNow), std::nullopt);
    EXPECT_EQ(RetryAfterMs(QStringLiteral("soon"), kNow), std::nullopt);
    EXPECT_EQ(RetryAfterMs(QString(), kNow), std::nullopt);
}

// A service that answers the first `busy` requests with `status` and the
// rest with "ok", remembering when each arrived.
class BusyService
{
public:
    BusyService(int busy, int status, std::string retryAfter) : busy_(busy)
    {
        server_.server().Get("/", [this, status, retryAfter](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            arrivals_.push_back(std::chrono::steady_clock::now());
            if (int(arrivals_.size()) <= busy_) {
                res.status = status;
                res.set_content("busy", "text/plain");
                if (!retryAfter.empty())
                    res.set_header("Retry-After", retryAfter);
                return;
            }
            res.set_content("ok", "text/plain");
        });
        server_.Start();
    }
    QString Url() const { return server_.baseUrl() + QStringLiteral("/"); }
    std::vector<std::chrono::steady_clock::time_point> Arrivals()
    {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

private:
    LoopbackServer server_;
    int busy_;
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
};

struct Notices
{
    std::mutex mutex;
    QStringList texts;
    void operator()(const QString& text)
    {
        std::lock_guard lock(mutex);
        texts.append(text);
    }
};

TEST(PoliteCaller, WaitsAsRetryAfterSaysAndTellsUntilWhen)
{
    BusyService service(1, 429, "1");
    THttpClient client;
    Notices notices;
    TPoliteCaller caller({QStringLiteral("国立国会図書館サーチ"), service.Url(), 0}, nullptr, {},
                         [&](const QString& text) { notices(text); });
    EXPECT_EQ(caller.Call([&] { return client.Get(service.Url()); }), QByteArray("ok"));
    const auto arrivals = service.Arrivals();
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_GE(arrivals[1] - arrivals[0], 950ms);
    ASSERT_EQ(notices.texts.size(), 2);
    EXPECT_TRUE(notices.texts[0].startsWith(QStringLiteral("国立国会図書館サーチの混雑のため ")));
    EXPECT_TRUE(notices.texts[0].endsWith(QStringLiteral(" まで待機中")));
    EXPECT_TRUE(notices.texts[1].isEmpty());
}

TEST(PoliteCaller, ThreeBusyAnswersFailWithTheLastAndOtherErrorsAtOnce)
{
    // Without Retry-After the waits are 5 s and 15 s: a fast clock keeps
    // them short.
    BusyService service(3, 503, "");
    BusyService broken(5, 500, "");
    THttpClient client; // gone before the services: none waits on its open connection
    TPoliteCaller caller({QStringLiteral("openBD"), service.Url(), 0}, TServiceClock::Accelerated(200), {}, {});
    try {
        caller.Call([&] { return client.Get(service.Url()); });
        ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status(), 503);
    }
    EXPECT_EQ(service.Arrivals().size(), 3u);

    EXPECT_THROW(caller.Call([&] { return client.Get(broken.Url()); }), HttpError);
    EXPECT_EQ(broken.Arrivals().size(), 1u);
}

TEST(PoliteCaller, AStopEndsTheWaitAtOnce)
{
    BusyService service(5, 503, "600");
    THttpClient client;
    std::atomic<bool> stop = false;
    TPoliteCaller caller({QStringLiteral("カーリル"), service.Url(), 0}, nullptr, [&] { return stop.load(); },
                         [&](const QString& text) {
                             if (!text.isEmpty())
                                 stop = true; // the reader presses 検索中止 as soon as the wait shows
                         });
    const auto start = std::chrono::steady_clock::now();
    try {
        caller.Call([&] { return client.Get(service.Url()); });
        ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::TKind::Cancelled);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(service.Arrivals().size(), 1u);
}

TEST(RequestPacer, RequestsToOneServiceStartTheIntervalApartAcrossThreads)
{
    BusyService service(0, 200, "");
    const auto ask = [&] {
        THttpClient client;
        TPoliteCaller caller({QStringLiteral("国立国会図書館サーチ"), service.Url(), 200}, nullptr, {}, {});
        for (int i = 0; i < 3; ++i)
            caller.Call([&] { return client.Get(service.Url()); });
    };
    std::thread other(ask);
    ask();
    other.join();
    auto arrivals = service.Arrivals();
    ASSERT_EQ(arrivals.size(), 6u);
    std::sort(arrivals.begin(), arrivals.end());
    // Starts are the interval apart; arrivals differ from starts by how long
    // each request took to reach the server (a first one connects), so the
    // bound leaves room for that, and still no burst passes.
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 150ms) << "request " << i;
}

} // namespace

namespace {

TEST(PoliteCaller, WithoutAnIntervalNoTurnIsWaitedFor)
{
    // A caller before it kept the pace on a clock far ahead; one without an
    // interval is not held back until that clock's time.
    BusyService service(0, 200, "");
    THttpClient client;
    const auto ahead = TServiceClock::Accelerated(1e6);
    std::this_thread::sleep_for(5ms); // over an hour ahead
    TPoliteCaller paced({QStringLiteral("openBD"), service.Url(), 50}, ahead, {}, {});
    paced.Call([&] { return client.Get(service.Url()); });
    const TServiceClock wall;
    const qint64 before = wall.NowMs();
    TPoliteCaller unpaced({QStringLiteral("openBD"), service.Url(), 0}, nullptr,
                          [&] { return wall.NowMs() - before > 60'000; }, {});
    EXPECT_EQ(unpaced.Call([&] { return client.Get(service.Url()); }), QByteArray("ok"));
}

} // namespace
