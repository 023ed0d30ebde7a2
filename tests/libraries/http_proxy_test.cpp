/*
 * Tests that THttpClient sends a GET through an authenticating local tinyproxy only when proxy
 * settings are set on the client itself. SetUp starts a loopback target and the proxy. The
 * target's handler records, under a mutex, how many requests arrived and the Via header of the
 * latest one. Requests() and Via() take the same lock because the handler runs on the server's
 * thread. UseProxy copies the proxy's host and port, a fixed user name and a chosen password onto
 * a client. ScopedEnv sets http_proxy and no_proxy for one test, so the tests can show the client
 * ignores both.
 */
#include "libraries/http_client.h"
#include "support/loopback_server.h"
#include "support/tiny_proxy.h"
#include "util/error.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <mutex>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv final
{
public:
    // Keeps the old value only when the variable is set, so the destructor can tell a variable
    // that was empty from one that was unset.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        qputenv(name, value);
    }
    // Puts the earlier value back, or removes the variable if it had none. name_ keeps the pointer
    // it was given, so the name must outlive the object; the tests pass string literals.
    ~ScopedEnv()
    {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was unset before construction.
    std::optional<QByteArray> old_;
};

class HttpProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test before its body runs, so no proxy test runs
        // without the binary.
        ASSERT_TRUE(TinyProxy::IsInstalled()) << "tinyproxy is needed for the proxy tests";
        // The route is registered before Start. It runs on the server's thread, hence the lock
        // around the shared counters.
        target_.server().Get("/page", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++requests_;
            // Overwritten on every request, so Via() reports only the latest one. It is empty when
            // that request carried no Via header, which here means it came direct.
            via_ = req.get_header_value("Via");
            res.set_content("the page", "text/html");
        });
        target_.Start();
        // The user name must match the one UseProxy sets; any other password is refused.
        proxy_.Start(QStringLiteral("reader"), QStringLiteral("pa55word"));
    }

    void UseProxy(THttpClient& client, const QString& password)
    {
        client.SetProxyServer(proxy_.host());
        client.SetProxyPort(proxy_.port());
        client.SetProxyUserName(QStringLiteral("reader"));
        client.SetProxyPassword(password);
    }

    QString PageUrl() const { return target_.baseUrl() + QStringLiteral("/page"); }
    int Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string Via()
    {
        std::lock_guard lock(mutex_);
        return via_;
    }

    LoopbackServer target_;
    TinyProxy proxy_;
    std::mutex mutex_;
    int requests_ = 0;
    std::string via_;
};

TEST_F(HttpProxyTest, TheRightPasswordTakesThePageThroughTheProxy)
{
    // A loopback target must not slip past the user's proxy because of
    // the environment's exception list.
    ScopedEnv noProxy("no_proxy", "127.0.0.1,localhost");
    THttpClient client;
    UseProxy(client, QStringLiteral("pa55word"));

    EXPECT_EQ(client.Get(PageUrl()), QByteArray("the page"));
    // The proxy names itself in the Via header it adds, which proves the request really passed
    // through it.
    EXPECT_NE(Via().find("tinyproxy"), std::string::npos) << "the target saw no proxy: " << Via();
    EXPECT_TRUE(proxy_.LoggedRequestFor(PageUrl())) << proxy_.Log().toStdString();
}

TEST_F(HttpProxyTest, AWrongPasswordRaises)
{
    THttpClient client;
    UseProxy(client, QStringLiteral("wrong"));

    try {
        client.Get(PageUrl());
        FAIL() << "the proxy let a wrong password through";
    } catch (const HttpError& error) {
        // tinyproxy answers a missing password with 407, a wrong one with 401.
        EXPECT_TRUE(error.status() == 407 || error.status() == 401) << error.message().toStdString();
    }
    // A refused password must never reach the target, so its counter stays at zero.
    EXPECT_EQ(Requests(), 0);
}

TEST_F(HttpProxyTest, WithoutProxySettingsTheClientGoesDirect)
{
    // Not even a proxy named by the environment is used.
    const QByteArray proxyUrl = QStringLiteral("http://reader:pa55word@%1:%2").arg(proxy_.host()).arg(proxy_.port()).toUtf8();
    ScopedEnv httpProxy("http_proxy", proxyUrl);
    // An empty exception list means the loopback target is not exempted, so a direct request can
    // only come from the client ignoring http_proxy.
    ScopedEnv noProxy("no_proxy", "");
    THttpClient client;

    EXPECT_EQ(client.Get(PageUrl()), QByteArray("the page"));
    EXPECT_EQ(Via(), "");
    EXPECT_FALSE(proxy_.Log().contains(PageUrl()));

    // Switching the proxy off on a client that used it goes direct as well.
    UseProxy(client, QStringLiteral("pa55word"));
    client.Get(PageUrl());
    EXPECT_NE(Via(), "");
    // An empty server name turns proxying off on a client that had it on.
    client.SetProxyServer(QString());
    client.Get(PageUrl());
    EXPECT_EQ(Via(), "");
    // Three requests arrived: the first direct, the second through the proxy and the third direct
    // again.
    EXPECT_EQ(Requests(), 3);
}

} // namespace
