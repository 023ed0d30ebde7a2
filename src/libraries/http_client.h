#pragma once

#include "libraries/http_transfer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The HTTP client of one worker: plain GETs (and form POSTs) that reuse one connection per
// server (keep-alive), optionally through an HTTP proxy with Basic
// authentication. Without a proxy server the client connects directly, also
// when the environment names a proxy.
//
// Every failure (no connection, unknown host, time-out, a status of 400 or
// more, a body over the size cap, an abort) raises HttpError with a message
// that can be shown to the user as it stands: what went wrong in Japanese,
// then libcurl's description or the status line in brackets
// ("サーバーがエラーを返しました (HTTP 404 Not Found)"). The error also keeps
// its kind, the status and the answer's Retry-After. One client is used by
// one thread at a time; only Abort() may be called from another thread.
//
// Several GETs may also run side by side, each on a connection of its own:
// BeginGet() sends one and returns at once, TakeEnded() lets every request
// under way go on and gives those that have ended.
class THttpClient final
{
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout = kHttpConnectTimeout;
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout = kHttpTotalTimeout;
    static constexpr qint64 kDefaultMaxBodySize = kHttpMaxBodySize;
    static constexpr long kMaxRedirects = kHttpMaxRedirects;

    using TRequestId = quint64;
    // A request begun with BeginGet that has ended: its body, or the
    // HttpError that Get would have raised.
    struct TEnded
    {
        TRequestId id = 0;
        QByteArray body;
        std::exception_ptr error;
    };

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // An empty server means no proxy. A port of 0 leaves libcurl's default,
    // unless the server text carries its own ("host:8080").
    void SetProxyServer(const QString& server);
    void SetProxyPort(int port);
    // Credentials are sent only when the user name is not empty.
    void SetProxyUserName(const QString& userName);
    void SetProxyPassword(const QString& password);

    // `total` bounds a whole request, redirects included.
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    void SetMaxBodySize(qint64 bytes);
    // Called on the requesting thread after every request that got to its
    // host: an answer of any status, or a failure after the connection was
    // made; not after one that could not resolve or connect, nor one cut
    // short by us. A search learns from it that the network is there.
    void SetReachObserver(std::function<void()> observer) { reachObserver_ = std::move(observer); }

    // GETs the URL, following redirects, and returns the whole body of the
    // final answer.
    QByteArray Get(const QString& url);
    // POSTs the body with that Content-Type and returns the answer's body as
    // Get does. For queries too long for a URL that servers and proxies
    // accept.
    QByteArray Post(const QString& url, const QByteArray& body, const QByteArray& contentType);

    // Sends a GET and returns at once; its end comes out of TakeEnded().
    TRequestId BeginGet(const QString& url);
    // Lets every request begun go on until at least one has ended, or until
    // `wait` has passed, and gives the ended ones (none when none ended in
    // time or none is under way).
    std::vector<TEnded> TakeEnded(std::chrono::milliseconds wait);
    // Begun and not yet taken.
    int RequestsUnderWay() const { return int(underWay_.size()); }

    // Ends the transfers in progress at once, and every later one, with an
    // HttpError. Safe to call from any thread while the client lives; used
    // when the program shuts down.
    void Abort();
    bool IsAborted() const { return aborted_.load(); }

private:
    struct TUnderWay
    {
        TRequestId id = 0;
        std::unique_ptr<THttpTransfer> transfer;
        bool inMulti = false;
    };

    // Lets libcurl work on every transfer and keeps those that ended.
    bool Drive(int* running);
    // A GET without a body, a POST with one.
    QByteArray Send(const QString& url, const QByteArray* body, const QByteArray& contentType);

    THttpOptions options_;
    std::unique_ptr<THttpTransfer> single_; // Get and Post, one after another
    void* multi_ = nullptr;                 // CURLM*, owns the connections kept alive
    std::atomic<bool> aborted_{false};
    std::function<void()> reachObserver_;
    // Side by side: under way by easy handle, ended with their CURLcode,
    // and handles kept for the next requests.
    std::map<void*, TUnderWay> underWay_;
    std::vector<std::pair<void*, int>> ended_;
    std::vector<std::unique_ptr<THttpTransfer>> spare_;
    TRequestId nextId_ = 1;
};
