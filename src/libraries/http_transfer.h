#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// What a client does unless told otherwise.
inline constexpr std::chrono::milliseconds kHttpConnectTimeout{20'000};
inline constexpr std::chrono::milliseconds kHttpTotalTimeout{60'000};
inline constexpr qint64 kHttpMaxBodySize = 32 * 1024 * 1024;
inline constexpr long kHttpMaxRedirects = 5;

// How every request of one client is made.
struct THttpOptions
{
    // Empty: no proxy, whatever the environment says.
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUserName;
    QString proxyPassword;
    std::chrono::milliseconds connectTimeout = kHttpConnectTimeout;
    std::chrono::milliseconds totalTimeout = kHttpTotalTimeout;
    qint64 maxBodySize = kHttpMaxBodySize;
};

// One request on a libcurl easy handle of its own, and what its answer
// brings: the part of THttpClient that is the same whether a request runs
// alone or beside others. The handle is kept for the next request, so that
// its connection and name lookups are reused through the client's multi
// handle. libcurl holds pointers into the object while it runs: it never
// moves.
class HttpError;

// The error of a request cut short by us.
HttpError HttpCancelled(const QString& url);

class THttpTransfer final
{
public:
    THttpTransfer();
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer&) = delete;
    THttpTransfer& operator=(const THttpTransfer&) = delete;

    void* Handle() const { return curl_; } // CURL*

    // Sets the handle up for a GET of the URL, or a POST of `body` with that
    // Content-Type when a body is given.
    void Prepare(const QString& url, const THttpOptions& options, const QByteArray* body = nullptr,
                 const QByteArray& contentType = QByteArray());

    // What the request gave once libcurl ended it with `code` (a CURLcode):
    // the body of the final answer, or an HttpError as THttpClient
    // describes it (of kind Cancelled when `cancelled`). `reached` is called
    // when the request got to its host. The handle lets go of this
    // request's buffers, ready for the next Prepare.
    QByteArray Finish(int code, bool cancelled, const std::function<void()>& reached);

private:
    struct TAnswer;
    void Release();

    void* curl_ = nullptr;    // CURL*
    void* headers_ = nullptr; // curl_slist* of a POST
    QString url_;
    QByteArray postBody_;
    std::unique_ptr<TAnswer> answer_;
};
