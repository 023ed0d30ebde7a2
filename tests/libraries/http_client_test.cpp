/*
 * Exercises the HTTP client against an httplib loopback server in the same process. It covers
 * status errors and their messages, refused connections and unresolved names, stalled replies,
 * redirects and a body size cap. It also covers keep-alive, compression and the user agent,
 * certificate checks, POST, aborts, and the BeginGet/TakeEnded interface for requests in flight
 * together. Failures arrive as HttpError exceptions, which the ErrorOf helpers turn into messages.
 * Fixture tests register their routes before Start, and connection reuse is seen through the
 * client port the server records.
 */
#include "libraries/http_client.h"
#include "support/loopback_server.h"
#include "util/error.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The message of the HttpError that `get` raises, or a failure.
template <typename Get>
QString ErrorOf(Get get)
{
    // Returns the message of the first HttpError. Any other exception type passes on to gtest.
    // When nothing is thrown, it adds a failure and returns an empty string.
    try {
        get();
    } catch (const HttpError& error) {
        return error.message();
    }
    ADD_FAILURE() << "no HttpError was raised";
    return QString();
}

class HttpClientTest : public ::testing::Test
{
protected:
    // Appends the path to the server's base URL, so "/page" becomes the base URL followed by
    // /page.
    QString Url(const char* path) const { return fake_.baseUrl() + QLatin1String(path); }

    LoopbackServer fake_;
    THttpClient client_;
};

TEST_F(HttpClientTest, ErrorStatusesRaiseWithTheStatusLineAndTheClientGoesOn)
{
    fake_.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    fake_.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("it broke", "text/plain");
    });
    fake_.server().Get("/teapot", [](const httplib::Request&, httplib::Response& res) { res.status = 418; });
    fake_.Start();

    // No /missing route is registered, so the server answers 404, and the message carries the
    // whole status line. For 418 only the prefix is checked.
    EXPECT_EQ(ErrorOf([&] { client_.Get(Url("/missing")); }), QStringLiteral("サーバーがエラーを返しました (HTTP 404 Not Found)"));
    EXPECT_EQ(ErrorOf([&] { client_.Get(Url("/broken")); }), QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)"));
    EXPECT_TRUE(ErrorOf([&] { client_.Get(Url("/teapot")); }).startsWith(QStringLiteral("サーバーがエラーを返しました (HTTP 418")));
    // After three errors the same client still returns a body, so a failed request leaves it
    // usable.
    EXPECT_EQ(client_.Get(Url("/page")), QByteArray("hello"));
}

TEST_F(HttpClientTest, NoServerAndNoHostRaiseReadableErrors)
{
    fake_.Start();
    const QString deadUrl = Url("/page");
    const int deadPort = fake_.port();
    fake_.Stop(); // nobody listens on that port any more

    // The reader is told in Japanese; the technical text follows for whoever
    // looks into it, and callers can tell a host that is gone from the rest.
    const auto failureOf = [&](const QString& url) {
        try {
            client_.Get(url);
        } catch (const HttpError& error) {
            return error;
        }
        // Only reached if Get did not throw; a "no error" value then fails the checks below.
        return HttpError(QStringLiteral("no error"));
    };
    const HttpError refused = failureOf(deadUrl);
    EXPECT_TRUE(refused.message().startsWith(QStringLiteral("接続できません ("))) << refused.what();
    EXPECT_TRUE(refused.message().contains(QString::number(deadPort))) << refused.what();
    // A refused connection has the Connect kind and counts as unreachable, which callers use to
    // tell a host that is gone from other failures.
    EXPECT_EQ(refused.kind(), HttpError::TKind::Connect);
    EXPECT_TRUE(refused.IsUnreachable());

    // Shorter timeouts bound the name lookup. The .invalid top-level domain is reserved and never
    // resolves.
    client_.SetTimeouts(2s, 3s);
    const HttpError unresolved = failureOf(QStringLiteral("http://quillmoor-test.invalid/"));
    EXPECT_TRUE(unresolved.message().startsWith(QStringLiteral("ホスト名を解決できません ("))) << unresolved.what();
    EXPECT_TRUE(unresolved.IsUnreachable());
    // An ftp URL yields an error with text, but it is not classed as unreachable.
    const HttpError notWeb = failureOf(QStringLiteral("ftp://127.0.0.1/"));
    EXPECT_FALSE(notWeb.message().isEmpty());
    EXPECT_FALSE(notWeb.IsUnreachable());
}

TEST_F(HttpClientTest, AStalledServerRaisesWithinTheTimeout)
{
    fake_.server().Get("/silent", [this](const httplib::Request&, httplib::Response&) {
        // The handler is held until release, so no status or headers are ever sent.
        fake_.StallUntilReleased();
    });
    // Headers and a first piece of the body, then nothing.
    fake_.server().Get("/half", [this](const httplib::Request&, httplib::Response& res) {
        // At offset 0 it sends six bytes. On the next call it stalls, then returns false to end
        // the stream.
        res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write("<html>", 6);
            fake_.StallUntilReleased();
            return false;
        });
    });
    fake_.Start();
    // The checks below need each stall to end after at least 250 ms and before 3 s. That fits the
    // 300 ms second value, not an unbounded wait.
    client_.SetTimeouts(1s, 300ms);

    for (const char* path : {"/silent", "/half"}) {
        const auto start = Clock::now();
        const QString message = ErrorOf([&] { client_.Get(Url(path)); });
        const auto took = Clock::now() - start;
        EXPECT_TRUE(message.startsWith(QStringLiteral("応答がありません（時間切れ） ("))) << message.toStdString();
        // The Japanese notice comes first, and the library's own timed-out text is kept after it.
        EXPECT_TRUE(message.contains(QStringLiteral("timed out"), Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_GE(took, 250ms) << path;
        EXPECT_LT(took, 3s) << path;
    }
}

TEST_F(HttpClientTest, FollowsRedirectsButNotForever)
{
    fake_.server().Get("/old", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/new");
        res.set_content("moved", "text/plain");
    });
    fake_.server().Get("/new", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("the page", "text/plain");
    });
    fake_.server().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    fake_.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/nowhere"); });
    fake_.Start();

    // The redirect is followed, and the "moved" body of the first response is not returned.
    EXPECT_EQ(client_.Get(Url("/old")), QByteArray("the page"));
    // A self-redirect must end in an error that mentions redirect, and a redirect to a missing
    // page gives that page's 404.
    EXPECT_TRUE(ErrorOf([&] { client_.Get(Url("/loop")); }).contains(QStringLiteral("redirect"), Qt::CaseInsensitive));
    EXPECT_EQ(ErrorOf([&] { client_.Get(Url("/gone")); }), QStringLiteral("サーバーがエラーを返しました (HTTP 404 Not Found)"));
}

TEST_F(HttpClientTest, ABodyOverTheCapRaisesWithOrWithoutItsLength)
{
    // The body is 5000 bytes against caps of 4999 and 5000: one byte over fails, and exactly at
    // the cap succeeds.
    const std::string big(5000, 'x');
    fake_.server().Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "text/plain");
    });
    fake_.server().Get("/streamed", [&](const httplib::Request&, httplib::Response& res) {
        // Sends the body in ten 500-byte chunks with no length given in advance, so the cap has to
        // hold while the body is read.
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset < big.size())
                return sink.write(big.data() + offset, 500);
            sink.done();
            return true;
        });
    });
    fake_.Start();

    client_.SetMaxBodySize(4999);
    for (const char* path : {"/sized", "/streamed"}) {
        const QString message = ErrorOf([&] { client_.Get(Url(path)); });
        EXPECT_TRUE(message.contains(QStringLiteral("larger than 4999 bytes"))) << message.toStdString();
    }
    client_.SetMaxBodySize(5000);
    EXPECT_EQ(client_.Get(Url("/sized")).size(), 5000);
    EXPECT_EQ(client_.Get(Url("/streamed")).size(), 5000);
}

TEST_F(HttpClientTest, KeepsTheConnectionAliveBetweenRequests)
{
    std::mutex mutex;
    std::vector<int> clientPorts;
    // remote_port is the client's source port, so the same port on two requests means they shared
    // one TCP connection.
    fake_.server().Get("/port", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        clientPorts.push_back(req.remote_port);
        res.set_content("ok", "text/plain");
    });
    fake_.Start();

    client_.Get(Url("/port"));
    client_.Get(Url("/port"));
    // A second client must open its own connection, so its port differs.
    THttpClient other;
    other.Get(Url("/port"));

    ASSERT_EQ(clientPorts.size(), 3u);
    EXPECT_EQ(clientPorts[0], clientPorts[1]) << "the second GET opened a new connection";
    EXPECT_NE(clientPorts[0], clientPorts[2]) << "two clients cannot share a connection";
}

TEST_F(HttpClientTest, AZeroByteIsPartOfTheBodyAndTheAgentIsNamed)
{
    std::string userAgent;
    std::string acceptEncoding;
    fake_.server().Get("/nul", [&](const httplib::Request& req, httplib::Response& res) {
        userAgent = req.get_header_value("User-Agent");
        // A 5-byte body with a zero byte in the middle; the client must keep all five bytes.
        res.set_content(std::string("ab\0cd", 5), "application/octet-stream");
    });
    // The fake server compresses text for clients that accept it.
    const std::string text(20000, 'z');
    fake_.server().Get("/text", [&](const httplib::Request& req, httplib::Response& res) {
        acceptEncoding = req.get_header_value("Accept-Encoding");
        res.set_content(text, "text/html");
    });
    fake_.Start();

    EXPECT_EQ(client_.Get(Url("/nul")), QByteArray("ab\0cd", 5));
    // rfind at position 0 checks that the agent string starts with the prefix.
    EXPECT_EQ(userAgent.rfind("Quillmoor/", 0), 0u) << userAgent;
    EXPECT_EQ(client_.Get(Url("/text")), QByteArray::fromStdString(text));
    // The client offers gzip, and the 20000-byte page comes back byte for byte as sent.
    EXPECT_NE(acceptEncoding.find("gzip"), std::string::npos) << acceptEncoding;
}

TEST(HttpClientTls, ACertificateThatCannotBeVerifiedIsRefused)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const int rc = QProcess::execute(QStringLiteral("openssl"),
                                     {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                      QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                      QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_EQ(rc, 0) << "openssl could not make a self-signed certificate";

    httplib::SSLServer server(cert.toUtf8().constData(), key.toUtf8().constData());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    // The system picks the port. The loop below waits until the server thread listens before the
    // client connects.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);

    THttpClient client;
    const QString message = ErrorOf([&] { client.Get(QStringLiteral("https://127.0.0.1:%1/").arg(port)); });
    // The error must name the certificate, so the refusal comes from verification and not from a
    // transfer failure.
    EXPECT_TRUE(message.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << message.toStdString();
    server.stop();
    serving.join();
}

TEST_F(HttpClientTest, AbortFromAnotherThreadEndsAStalledTransferAtOnce)
{
    std::promise<void> entered;
    fake_.server().Get("/silent", [&](const httplib::Request&, httplib::Response&) {
        // Signals that the request has reached the handler, so the abort below interrupts a
        // transfer in progress.
        entered.set_value();
        fake_.StallUntilReleased();
    });
    fake_.Start();

    // Get runs on another thread, and the main thread aborts once the server holds the request.
    auto result = std::async(std::launch::async, [&] { return ErrorOf([&] { client_.Get(Url("/silent")); }); });
    ASSERT_EQ(entered.get_future().wait_for(5s), std::future_status::ready);
    const auto abortedAt = Clock::now();
    client_.Abort();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    const auto took = Clock::now() - abortedAt;

    EXPECT_TRUE(result.get().contains(QStringLiteral("cancelled")));
    // Less than 100 ms after Abort, well under any timeout, shows the abort itself ended the
    // transfer.
    EXPECT_LT(took, 100ms);
    // The aborted state stays set on the client after the request ends.
    EXPECT_TRUE(client_.IsAborted());
    // Every later request ends the same way, without reaching the network.
    EXPECT_TRUE(ErrorOf([&] { client_.Get(Url("/silent")); }).contains(QStringLiteral("cancelled")));
}

} // namespace

TEST_F(HttpClientTest, PostsALongFormOnTheSameConnectionAndTheNextGetIsAGetAgain)
{
    std::atomic<int> posts{0};
    std::atomic<int> gets{0};
    // A reader of its own: the library refuses forms over 8 KB otherwise.
    fake_.server().Post("/form", [&](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& read) {
        ++posts;
        std::string body;
        read([&](const char* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        // Records whether the client sent an Expect header. The expected reply has no "|expect"
        // suffix, so the body must be sent without one.
        const bool waited = req.has_header("Expect");
        res.set_content(req.get_header_value("Content-Type") + "|" + std::to_string(body.size())
                            + (waited ? "|expect" : ""),
                        "text/plain");
    });
    fake_.server().Get("/form", [&](const httplib::Request& req, httplib::Response& res) {
        ++gets;
        res.set_content("get " + std::to_string(req.body.size()), "text/plain");
    });
    fake_.Start();

    // Far longer than the 8 KB that servers take in a request line.
    const QByteArray form = "isbn=" + QByteArray(20000, '1');
    // The five bytes of "isbn=" plus 20000 digits give the body length of 20005.
    EXPECT_EQ(client_.Post(Url("/form"), form, "application/x-www-form-urlencoded"),
              QByteArray("application/x-www-form-urlencoded|20005"));
    // A GET on the same path after the POST must reach the GET route with an empty body, so
    // nothing of the POST carries over to the next request.
    EXPECT_EQ(client_.Get(Url("/form")), QByteArray("get 0"));
    EXPECT_EQ(posts.load(), 1);
    EXPECT_EQ(gets.load(), 1);
    // An error status on POST gives the same message as on GET.
    EXPECT_EQ(ErrorOf([&] { client_.Post(Url("/missing"), form, "text/plain"); }), QStringLiteral("サーバーがエラーを返しました (HTTP 404 Not Found)"));
}

namespace {

// Everything the requests begun so far give, waiting at most `timeout`.
std::map<THttpClient::TRequestId, THttpClient::TEnded> TakeAll(THttpClient& client, std::chrono::milliseconds timeout)
{
    // Keyed by request id, so each end can be found by the id that BeginGet returned.
    std::map<THttpClient::TRequestId, THttpClient::TEnded> ended;
    const auto deadline = Clock::now() + timeout;
    // Polls in 50 ms slices while requests remain and stops at the deadline even if some never
    // end; callers check the count.
    while (client.RequestsUnderWay() > 0 && Clock::now() < deadline) {
        for (THttpClient::TEnded& end : client.TakeEnded(50ms))
            ended[end.id] = std::move(end);
    }
    return ended;
}

// Rethrows the stored exception so its message is read as for Get. An end with no error adds a
// failure.
QString ErrorOf(const THttpClient::TEnded& ended)
{
    return ErrorOf([&] {
        if (ended.error)
            std::rethrow_exception(ended.error);
    });
}

} // namespace

TEST_F(HttpClientTest, RequestsBegunTogetherAreInFlightTogetherAndEachEndsWithItsOwnAnswer)
{
    // Each /pair request is answered only once the other has come too (or
    // after five seconds, alone): one after the other, neither would be.
    std::mutex mutex;
    std::condition_variable arrived;
    int pairs = 0;
    // Counts arrivals under the mutex and wakes any waiting handler. It then waits up to 5 s for
    // the count to reach two, and the reply says whether both requests were present.
    fake_.server().Get("/pair", [&](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex);
        ++pairs;
        arrived.notify_all();
        const bool together = arrived.wait_for(lock, 5s, [&] { return pairs >= 2; });
        res.set_content((together ? "together " : "alone ") + req.get_param_value("n"), "text/plain");
    });
    fake_.Start();

    const THttpClient::TRequestId first = client_.BeginGet(Url("/pair?n=1"));
    // The 404 request is begun between the two pairs, so its error has to stay with its own id.
    const THttpClient::TRequestId missing = client_.BeginGet(Url("/missing"));
    const THttpClient::TRequestId second = client_.BeginGet(Url("/pair?n=2"));
    // All three count as under way right after BeginGet returns, before any has ended.
    EXPECT_EQ(client_.RequestsUnderWay(), 3);
    auto ended = TakeAll(client_, 10s);
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[first].body, QByteArray("together 1"));
    EXPECT_EQ(ended[second].body, QByteArray("together 2"));
    EXPECT_EQ(ErrorOf(ended[missing]), QStringLiteral("サーバーがエラーを返しました (HTTP 404 Not Found)"));
    EXPECT_FALSE(ended[first].error);
    // The connections stay the client's: a plain GET goes on as before.
    EXPECT_EQ(client_.TakeEnded(0ms).size(), 0u);
    EXPECT_TRUE(ErrorOf([&] { client_.Get(Url("/missing")); }).contains(QStringLiteral("404")));
}

TEST_F(HttpClientTest, AbortEndsEveryRequestUnderWayAtOnce)
{
    std::atomic<int> entered{0};
    fake_.server().Get("/silent", [&](const httplib::Request&, httplib::Response&) {
        ++entered;
        fake_.StallUntilReleased();
    });
    fake_.Start();

    // Two requests stall. TakeAll runs on another thread so that the main thread is free to abort.
    client_.BeginGet(Url("/silent"));
    client_.BeginGet(Url("/silent"));
    auto ended = std::async(std::launch::async, [&] { return TakeAll(client_, 10s); });
    const auto deadline = Clock::now() + 5s;
    while (entered.load() < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Both handlers have been entered, so the abort meets two open transfers.
    ASSERT_EQ(entered.load(), 2);
    // The server never answers: only the abort ends them.
    client_.Abort();
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
    const auto taken = ended.get();
    // Both ends come back from TakeAll, each with a cancelled error.
    ASSERT_EQ(taken.size(), 2u);
    for (const auto& [id, end] : taken)
        EXPECT_TRUE(ErrorOf(end).contains(QStringLiteral("cancelled"))) << id;
    // After the abort, a plain Get fails as cancelled as well.
    EXPECT_TRUE(ErrorOf([&] { client_.Get(Url("/silent")); }).contains(QStringLiteral("cancelled")));
}
