/*
 * Wraps libcurl for one worker thread, with a single multi handle serving two paths. In the
 * blocking path, Get/Post drives one reused transfer until its own end appears. In the parallel
 * path, BeginGet adds pooled transfers keyed by easy handle, and TakeEnded drives them all and
 * returns the ended ones in begin order. Drive gathers libcurl's done messages into ended_, which
 * both paths search for their own handles, so an end seen by one path waits there for the other.
 * Abort sets a flag and wakes the poll, and every loop then ends its outstanding transfers as
 * aborted.
 */
#include "libraries/http_client.h"

#include "util/error.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    // call_once runs the process-wide libcurl initialisation once, even when clients are built on
    // several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The header holds libcurl handles as void*; these cast them back.
CURL* Easy(void* curl) { return static_cast<CURL*>(curl); }
CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

// The longest libcurl sleeps in one go: an end it does not report by a
// socket is still seen this soon.
constexpr int kLongestPollMs = 1000;

} // namespace

THttpClient::THttpClient()
{
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (multi_ == nullptr)
        throw HttpError(QStringLiteral("The HTTP client could not be created."));
    // The destructor does not run for a half-built client, so the multi handle is released here
    // before rethrowing.
    try {
        single_ = std::make_unique<THttpTransfer>();
    } catch (...) {
        curl_multi_cleanup(Multi(multi_));
        throw;
    }
}

THttpClient::~THttpClient()
{
    // Easy handles leave the multi handle before either is cleaned up.
    for (const auto& [handle, request] : underWay_) {
        // Only handles that were actually added are removed; requests that failed to add, or began
        // after Abort, never entered.
        if (request.inMulti)
            curl_multi_remove_handle(Multi(multi_), Easy(handle));
    }
    underWay_.clear();
    spare_.clear();
    single_.reset();
    curl_multi_cleanup(Multi(multi_));
}

void THttpClient::SetProxyServer(const QString& server) { options_.proxyServer = server.trimmed(); }
void THttpClient::SetProxyPort(int port) { options_.proxyPort = port; }
void THttpClient::SetProxyUserName(const QString& userName) { options_.proxyUserName = userName; }
void THttpClient::SetProxyPassword(const QString& password) { options_.proxyPassword = password; }

void THttpClient::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total)
{
    options_.connectTimeout = connect;
    options_.totalTimeout = total;
}

void THttpClient::SetMaxBodySize(qint64 bytes) { options_.maxBodySize = bytes; }

void THttpClient::Abort()
{
    aborted_.store(true);
    curl_multi_wakeup(Multi(multi_)); // the one multi call allowed from another thread
}

bool THttpClient::Drive(int* running)
{
    // On failure, callers treat the transfers they wait for as failed to start, with
    // CURLE_FAILED_INIT.
    if (curl_multi_perform(Multi(multi_), running) != CURLM_OK)
        return false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &queued)) {
        if (message->msg == CURLMSG_DONE)
            ended_.emplace_back(message->easy_handle, int(message->data.result));
    }
    return true;
}

QByteArray THttpClient::Get(const QString& url) { return Send(url, nullptr, QByteArray()); }

QByteArray THttpClient::Post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    return Send(url, &body, contentType);
}

// Runs on the multi handle, so that Abort() can wake it at once; requests
// begun beside it go on meanwhile.
QByteArray THttpClient::Send(const QString& url, const QByteArray* body, const QByteArray& contentType)
{
    // After Abort, no request reaches libcurl.
    if (aborted_.load())
        throw HttpCancelled(url);
    single_->Prepare(url, options_, body, contentType);
    CURLM* multi = Multi(multi_);
    void* const handle = single_->Handle();
    int result = CURLE_OK;
    if (curl_multi_add_handle(multi, Easy(handle)) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
    } else {
        for (;;) {
            int running = 0;
            if (!Drive(&running)) {
                result = CURLE_FAILED_INIT;
                break;
            }
            // Ends of other handles stay in ended_ for TakeEnded.
            const auto mine = std::find_if(ended_.begin(), ended_.end(), [handle](const auto& end) { return end.first == handle; });
            if (mine != ended_.end()) {
                result = mine->second;
                ended_.erase(mine);
                break;
            }
            // Checked after the own-end search, so a transfer that ended as Abort came keeps its
            // real result.
            if (aborted_.load()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            if (running == 0) { // finished without telling how: should not happen
                result = CURLE_RECV_ERROR;
                break;
            }
            // Sleeps until a socket is ready, Abort wakes it, or kLongestPollMs passes.
            curl_multi_poll(multi, nullptr, 0, kLongestPollMs, nullptr);
        }
        // Removed on every way out of the loop, so single_ can be prepared again by the next Send.
        curl_multi_remove_handle(multi, Easy(handle));
    }
    return single_->Finish(result, aborted_.load(), reachObserver_);
}

THttpClient::TRequestId THttpClient::BeginGet(const QString& url)
{
    std::unique_ptr<THttpTransfer> transfer;
    // A spare transfer from an earlier TakeEnded is reused with its easy handle.
    if (spare_.empty()) {
        transfer = std::make_unique<THttpTransfer>();
    } else {
        transfer = std::move(spare_.back());
        spare_.pop_back();
    }
    transfer->Prepare(url, options_);
    void* const handle = transfer->Handle();
    // Ids rise from 1 in begin order; TakeEnded sorts by them.
    TUnderWay request{nextId_++, std::move(transfer), false};
    // A request that cannot even start ends at the next TakeEnded, as one
    // that failed at once.
    if (aborted_.load())
        ended_.emplace_back(handle, int(CURLE_ABORTED_BY_CALLBACK));
    else if (curl_multi_add_handle(Multi(multi_), Easy(handle)) != CURLM_OK)
        ended_.emplace_back(handle, int(CURLE_FAILED_INIT));
    else
        request.inMulti = true;
    // Read before the move into the map.
    const TRequestId id = request.id;
    underWay_.emplace(handle, std::move(request));
    return id;
}

std::vector<THttpClient::TEnded> THttpClient::TakeEnded(std::chrono::milliseconds wait)
{
    using TClock = std::chrono::steady_clock;
    // Fixed once, so repeated polls cannot stretch the total past `wait`.
    const TClock::time_point deadline = TClock::now() + wait;
    std::vector<TEnded> taken;
    for (;;) {
        int running = 0;
        const bool driven = Drive(&running);
        const bool aborted = aborted_.load();
        // Under way, yet libcurl neither runs it nor told its end: it will
        // not end by itself.
        const bool lost = driven && running == 0;
        // Each request's cause is chosen in this order: its own end from libcurl, abort, failed
        // drive, lost. Only when none applies does it stay under way.
        for (auto request = underWay_.begin(); request != underWay_.end();) {
            void* const handle = request->first;
            int code = CURLE_OK;
            const auto end = std::find_if(ended_.begin(), ended_.end(), [handle](const auto& e) { return e.first == handle; });
            if (end != ended_.end()) {
                code = end->second;
                ended_.erase(end);
            } else if (aborted) {
                code = CURLE_ABORTED_BY_CALLBACK;
            } else if (!driven) {
                code = CURLE_FAILED_INIT;
            } else if (lost) {
                code = CURLE_RECV_ERROR;
            } else {
                ++request;
                continue;
            }
            // Handles that never entered the multi handle are not removed.
            if (request->second.inMulti)
                curl_multi_remove_handle(Multi(multi_), Easy(handle));
            TEnded ended;
            ended.id = request->second.id;
            // Each failure is kept as an exception_ptr, so one failed request does not stop the
            // others being taken.
            try {
                ended.body = request->second.transfer->Finish(code, aborted, reachObserver_);
            } catch (...) {
                ended.error = std::current_exception();
            }
            // Returned to the pool for the next BeginGet.
            spare_.push_back(std::move(request->second.transfer));
            taken.push_back(std::move(ended));
            request = underWay_.erase(request);
        }
        // Returns once a round ends anything, without waiting for the rest. With nothing under way
        // it returns an empty list at once.
        if (!taken.empty() || underWay_.empty()) {
            // In the order they were begun, whatever order libcurl saw.
            std::sort(taken.begin(), taken.end(), [](const TEnded& a, const TEnded& b) { return a.id < b.id; });
            return taken;
        }
        // Rounded up, so 0.4 ms left still polls for 1 ms; a `wait` of zero returns after one
        // round.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0)
            return taken;
        // Each sleep is capped: with 2500 ms left, the first poll waits at most 1000.
        curl_multi_poll(Multi(multi_), nullptr, 0, int(std::min<qint64>(left, kLongestPollMs)), nullptr);
    }
}
