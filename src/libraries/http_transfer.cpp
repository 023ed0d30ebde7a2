/*
 * Runs one HTTP request on a reusable libcurl easy handle and turns its outcome into the body of
 * the final answer or an HttpError. Prepare sets every option for the request and creates a fresh
 * TAnswer. libcurl fills that TAnswer through the OnBody and OnHeader callbacks while the caller
 * drives the handle got from Handle(). Finish is then given libcurl's result code and first
 * releases the request's buffers. It then checks, in this order, cancellation, the size cap, a
 * failed transfer and an HTTP status of 400 or more. The POST body and the header list belong to
 * the object from Prepare until Release.
 */
#include "libraries/http_transfer.h"

#include "util/error.h"
#include "version_table.h"

#include <curl/curl.h>

#include <new>

namespace {

// The handle is kept as void* so that the header needs no libcurl types; this cast turns it back.
CURL* Easy(void* curl) { return static_cast<CURL*>(curl); }

const char* UserAgent()
{
    // The version macro must expand to a string literal, since it is joined to the text around it
    // at compile time.
    return "Quillmoor/" QUILLMOOR_VERSION_STRING " (library holdings search)";
}

// For status lines without a reason phrase (HTTP/2 sends none).
QString ReasonPhrase(long status)
{
    switch (status) {
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 407: return QStringLiteral("Proxy Authentication Required");
    case 408: return QStringLiteral("Request Timeout");
    case 410: return QStringLiteral("Gone");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 501: return QStringLiteral("Not Implemented");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    // Any other code gives an empty phrase, so StatusMessage shows the bare code, e.g. 418 becomes
    // "HTTP 418".
    default: return QString();
    }
}

// "HTTP/1.1 404 Not Found" becomes "HTTP 404 Not Found".
QString StatusMessage(long status, const QByteArray& statusLine)
{
    // The version ends at the first blank, the code at the second, and the reason is what follows.
    // For an HTTP/2 line "HTTP/2 404", afterVersion is 6 and no second blank is found, so the
    // reason is empty and the table gives "Not Found".
    const qsizetype afterVersion = statusLine.indexOf(' ');
    const qsizetype afterCode = afterVersion < 0 ? -1 : statusLine.indexOf(' ', afterVersion + 1);
    QString reason = afterCode < 0 ? QString() : QString::fromLatin1(statusLine.mid(afterCode + 1)).trimmed();
    if (reason.isEmpty())
        reason = ReasonPhrase(status);
    return reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                            : QStringLiteral("HTTP %1 %2").arg(status).arg(reason);
}

// The reader is told in Japanese what went wrong; libcurl's own words follow
// in brackets for whoever has to look into it.
QString Explained(const QString& whatWentWrong, const QString& detail)
{
    // The two-argument arg fills both placeholders in one pass, so a "%" in the message is not
    // filled with the detail.
    return detail.isEmpty() ? whatWentWrong : QStringLiteral("%1 (%2)").arg(whatWentWrong, detail);
}

// `connected` tells a timeout before the connection was made (ConnectTimeout) from one during the
// transfer (Timeout). Finish derives it from a connect time above zero.
HttpError TransferError(CURLcode code, const QString& detail, bool connected)
{
    using TKind = HttpError::TKind;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError(Explained(QStringLiteral("ホスト名を解決できません"), detail), TKind::Resolve);
    case CURLE_COULDNT_CONNECT:
        return HttpError(Explained(QStringLiteral("接続できません"), detail), TKind::Connect);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError(Explained(QStringLiteral("応答がありません（時間切れ）"), detail),
                         connected ? TKind::Timeout : TKind::ConnectTimeout);
    // Every certificate, cipher and TLS engine failure is reported under the one kind Tls.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpError(Explained(QStringLiteral("安全な接続を確立できません"), detail), TKind::Tls);
    // Any code not listed, such as too many redirects or a write error, is of kind Other.
    default:
        return HttpError(Explained(QStringLiteral("通信に失敗しました"), detail), TKind::Other);
    }
}

} // namespace

HttpError HttpCancelled(const QString& url)
{
    return HttpError(QStringLiteral("問い合わせを中止しました (The request was cancelled: %1)").arg(url),
                     HttpError::TKind::Cancelled);
}

// What the answer brings while libcurl runs the request.
struct THttpTransfer::TAnswer
{
    // The cap that OnBody enforces. With 0, any chunk that is not empty exceeds it.
    qint64 maxBodySize = 0;
    QByteArray body;
    QByteArray statusLine; // of the last answer, when following redirects
    QByteArray retryAfter; // of the last answer
    // Set when the cap would be passed or an append runs out of memory; Finish reports both as an
    // answer that is too large.
    bool overCap = false;
    // libcurl writes its message here through CURLOPT_ERRORBUFFER. It starts zeroed, so Finish can
    // tell whether anything was written.
    char errorText[CURL_ERROR_SIZE] = {};

    // Called on libcurl's stack: must not throw.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<TAnswer*>(user);
        const size_t bytes = size * count;
        // The check comes before the append, so the body never grows past the cap. With a 32 MiB
        // cap, a body 100 bytes short of it and a 16384-byte chunk, the sum exceeds the cap and
        // libcurl stops the transfer.
        if (self->body.size() + static_cast<qint64>(bytes) > self->maxBodySize) {
            self->overCap = true;
            return CURL_WRITEFUNC_ERROR;
        }
        // An exception must not unwind through libcurl's C frames, so an allocation failure
        // becomes a write error here.
        try {
            self->body.append(data, static_cast<qsizetype>(bytes));
        } catch (const std::bad_alloc&) {
            self->overCap = true;
            return CURL_WRITEFUNC_ERROR;
        }
        // Returning any count other than `bytes` makes libcurl abort the transfer.
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<TAnswer*>(user);
        const size_t bytes = size * count;
        const QByteArrayView line = QByteArrayView(data, static_cast<qsizetype>(bytes)).trimmed();
        // Each answer, whether a redirect's, a proxy's or the final one, begins with its status
        // line. Resetting here keeps only the last answer's status, Retry-After and body.
        if (line.startsWith("HTTP/")) {
            self->statusLine = line.toByteArray();
            self->retryAfter.clear();
            self->body.clear(); // a redirect's or a proxy's own answer is not the page
        } else if (constexpr QByteArrayView kRetryAfter = "retry-after:";
                   line.size() > kRetryAfter.size()
                   && line.first(kRetryAfter.size()).compare(kRetryAfter, Qt::CaseInsensitive) == 0) {
            // The name is matched in any letter case, and the value is cut to 200 bytes.
            // "Retry-After: 120" gives "120". The size check requires at least one character after
            // the colon.
            self->retryAfter = line.sliced(kRetryAfter.size()).trimmed().toByteArray().left(200);
        }
        return bytes;
    }
};

// A failed curl_easy_init throws, so every object that exists holds a valid handle.
THttpTransfer::THttpTransfer() : curl_(curl_easy_init())
{
    if (curl_ == nullptr)
        throw HttpError(QStringLiteral("The HTTP client could not be created."));
}

THttpTransfer::~THttpTransfer()
{
    curl_easy_cleanup(Easy(curl_));
    // headers_ is null unless a POST is still prepared, and freeing a null list does nothing.
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

void THttpTransfer::Prepare(const QString& url, const THttpOptions& options, const QByteArray* body,
                            const QByteArray& contentType)
{
    // Kept for the messages of the errors Finish throws.
    url_ = url;
    // Each request gets a new TAnswer. Its address is passed to libcurl below, so it must stay in
    // place until Finish.
    answer_ = std::make_unique<TAnswer>();
    answer_->maxBodySize = options.maxBodySize;
    const QByteArray address = url.toUtf8();
    CURL* curl = Easy(curl_);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // The handle is reused, so this resets a POST method left from an earlier request.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals, such as for name-lookup timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes as the first request.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect past the limit fails with CURLE_TOO_MANY_REDIRECTS, which becomes an error of
    // kind Other.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kHttpMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    // When the server announces a larger length, libcurl refuses before any body arrives. Finish
    // treats CURLE_FILESIZE_EXCEEDED like overCap.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodySize));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name; the line above requires the
    // certificate chain to verify.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent());
    // gzip is what web servers offer for text; asking for brotli as well makes
    // servers that have it spend far more time compressing than it saves.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");

    // An empty proxy keeps libcurl from taking one from the environment, and
    // an empty exception list keeps "no_proxy" from bypassing the user's.
    const QByteArray server = options.proxyServer.toUtf8();
    curl_easy_setopt(curl, CURLOPT_PROXY, server.constData());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // With no proxy, the port is reset to 0 so that none is left from an earlier request.
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(options.proxyServer.isEmpty() ? 0 : options.proxyPort));
    // Credentials are sent only to a proxy that is set and has a user name. Otherwise null clears
    // any left on the handle.
    const bool credentials = !options.proxyServer.isEmpty() && !options.proxyUserName.isEmpty();
    const QByteArray user = options.proxyUserName.toUtf8();
    const QByteArray password = options.proxyPassword.toUtf8();
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, credentials ? user.constData() : nullptr);
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, credentials ? password.constData() : nullptr);

    // This and the two data pointers point into answer_; Release clears them before answer_ goes.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, answer_->errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TAnswer::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer_.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TAnswer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, answer_.get());

    // libcurl does not copy CURLOPT_POSTFIELDS. The body is therefore copied into postBody_, which
    // lives until Release.
    if (body != nullptr) {
        postBody_ = *body;
        auto* headers = static_cast<curl_slist*>(headers_);
        // curl_slist_append copies the text, so the temporary QByteArray may go.
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
        // Without it libcurl first waits for a "100 Continue" that many
        // servers never send.
        headers = curl_slist_append(headers, "Expect:");
        headers_ = headers;
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // The size is set explicitly, so a body holding zero bytes is sent whole rather than cut
        // at the first one.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody_.constData());
    }
}

void THttpTransfer::Release()
{
    // The buffers of this request go now; libcurl must not keep them.
    CURL* curl = Easy(curl_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
    // A GET after a POST must not send the POST's Content-Type or its empty Expect header.
    if (headers_ != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_slist_free_all(static_cast<curl_slist*>(headers_));
        headers_ = nullptr;
        postBody_.clear();
    }
}

QByteArray THttpTransfer::Finish(int result, bool cancelled, const std::function<void()>& reached)
{
    // The buffers are released first, so every exit from Finish, including each throw, leaves the
    // handle ready for the next Prepare.
    Release();
    // The answer is moved into a local, so it is freed whether Finish returns or throws.
    const std::unique_ptr<TAnswer> answer = std::move(answer_);
    const auto code = static_cast<CURLcode>(result);
    const auto noteReached = [&reached] {
        if (reached)
            reached();
    };
    // Cancellation wins over any other outcome, and libcurl's abort-by-callback code counts as
    // one.
    if (cancelled || code == CURLE_ABORTED_BY_CALLBACK)
        throw HttpCancelled(url_);
    // This is checked before the generic failure, because OnBody's refusal reaches here as
    // CURLE_WRITE_ERROR. An answer that is too large proves the host was reached.
    if (answer->overCap || code == CURLE_FILESIZE_EXCEEDED) {
        noteReached();
        throw HttpError(Explained(QStringLiteral("応答が大きすぎます"),
                                  QStringLiteral("The answer from %1 is larger than %2 bytes.")
                                      .arg(url_)
                                      .arg(answer->maxBodySize)));
    }
    if (code != CURLE_OK) {
        // libcurl's own message is preferred, and the generic text for the code is the fallback.
        const QString detail = answer->errorText[0] != '\0' ? QString::fromUtf8(answer->errorText).trimmed()
                                                             : QString::fromUtf8(curl_easy_strerror(code));
        curl_off_t connectTime = 0;
        // The connect time stays 0 when no connection was made; it decides Timeout versus
        // ConnectTimeout.
        curl_easy_getinfo(Easy(curl_), CURLINFO_CONNECT_TIME_T, &connectTime);
        const HttpError error = TransferError(code, detail, connectTime > 0);
        // A request that failed before it left (a scheme we do not speak)
        // says nothing about the network either.
        if (!error.IsUnreachable() && (error.kind() != HttpError::TKind::Other || connectTime > 0))
            noteReached();
        throw error;
    }
    // From here on the host answered, even if its status is an error.
    noteReached();

    long status = 0;
    curl_easy_getinfo(Easy(curl_), CURLINFO_RESPONSE_CODE, &status);
    // A status of 400 or more becomes an error of kind Status with the code and Retry-After. A 429
    // over HTTP/2 with "Retry-After: 120" carries 429, "120" and "HTTP 429 Too Many Requests".
    if (status >= 400) {
        throw HttpError(Explained(QStringLiteral("サーバーがエラーを返しました"), StatusMessage(status, answer->statusLine)),
                        HttpError::TKind::Status, int(status), QString::fromLatin1(answer->retryAfter));
    }
    // This is the body of the last answer only, because OnHeader cleared the bodies of any earlier
    // ones.
    return answer->body;
}
