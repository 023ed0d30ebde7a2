/*
 * Fetches one cover at a time on a background thread, where only the newest request counts.
 * Request replaces the pending job, gives it a new ticket in latest_ and aborts the download in
 * flight. Cancel bumps the ticket and drops the job. Run waits for a job, fetches it from the
 * folder or the network, and posts Delivered to the object's thread only if the ticket is still
 * the latest, checked both when the fetch ends and when the queued call runs. mutex_ guards
 * pending_, latest_, inFlight_ and stopping_.
 */
#include "covers/cover_fetcher.h"

#include "covers/cover_bytes.h"
#include "libraries/http_client.h"
#include "util/error.h"

#include <QMetaObject>

TCoverFetcher::TCoverFetcher(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

// The download in flight is aborted under the lock, so a thread blocked in Get returns and can be
// joined.
TCoverFetcher::~TCoverFetcher()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        AbortInFlight();
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TCoverFetcher::Request(const QString& url, const TProxySettings& proxy)
{
    {
        std::lock_guard lock(mutex_);
        // A job not yet started is replaced, so a quick run of row changes fetches only the last
        // one.
        pending_ = TJob{url, proxy, ++latest_};
        AbortInFlight();
        // Started with the first request: a window whose pane never shows
        // a row has no thread for it.
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void TCoverFetcher::Cancel()
{
    std::lock_guard lock(mutex_);
    // A new ticket makes the running job's result be dropped instead of delivered.
    ++latest_;
    pending_.reset();
    AbortInFlight();
}

void TCoverFetcher::AbortInFlight()
{
    if (inFlight_ != nullptr)
        inFlight_->Abort();
}

void TCoverFetcher::Run()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wakeups and a notify sent before the thread began
            // waiting.
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_)
                return;
            job = std::move(*pending_);
            pending_.reset();
        }
        QByteArray bytes;
        try {
            bytes = Fetch(job);
        } catch (...) {
            // Whatever went wrong, the row shows no cover and the thread
            // serves the next request.
            bytes.clear();
        }
        std::lock_guard lock(mutex_);
        // A result for a superseded ticket is dropped without any signal.
        if (!IsLatest(job.ticket))
            continue;
        // Run on the object's thread through the queue, and checked again there, since Request or
        // Cancel may run between the post and the call.
        QMetaObject::invokeMethod(
            this,
            [this, url = job.url, bytes, ticket = job.ticket] {
                {
                    // A request made since this was posted has the say.
                    std::lock_guard lock(mutex_);
                    if (!IsLatest(ticket))
                        return;
                }
                Q_EMIT Delivered(url, bytes);
            },
            Qt::QueuedConnection);
    }
}

// Order: a refused address, then the folder's copy, then a known miss, then the network. Only 404
// and 410 are remembered as missing, so a timeout or an abort is tried again next time.
QByteArray TCoverFetcher::Fetch(const TJob& job)
{
    if (!IsCoverUrl(job.url))
        return {};
    if (std::optional<QByteArray> kept = folder_.Read(job.url))
        return *kept;
    if (folder_.IsKnownMissing(job.url))
        return {};
    QByteArray bytes;
    try {
        bytes = Download(job);
    } catch (const HttpError& error) {
        if (error.status() == 404 || error.status() == 410)
            folder_.RememberMissing(job.url);
        return {};
    }
    if (!LooksLikeImage(bytes)) {
        // A server that answers a missing cover with a page of its own.
        folder_.RememberMissing(job.url);
        return {};
    }
    try {
        folder_.Write(job.url, bytes);
    } catch (const FileError&) {
        // Fetched again next time; the picture in hand is as good.
    }
    return bytes;
}

// A new client for each job, set up with the proxy copied into the job when it was requested.
QByteArray TCoverFetcher::Download(const TJob& job)
{
    THttpClient client;
    client.SetTimeouts(kConnectTimeout, kTotalTimeout);
    client.SetMaxBodySize(TCoverFolder::kMaxImageBytes);
    if (job.proxy.use) {
        client.SetProxyServer(job.proxy.server);
        client.SetProxyPort(job.proxy.port);
        client.SetProxyUserName(job.proxy.userName);
        client.SetProxyPassword(job.proxy.password);
    }
    {
        std::lock_guard lock(mutex_);
        // The ticket is checked under the same lock that sets inFlight_. A Request after this
        // point aborts this client; a job already superseded throws, and Fetch then returns no
        // bytes.
        if (!IsLatest(job.ticket))
            throw HttpError(QStringLiteral("superseded"), HttpError::TKind::Cancelled);
        inFlight_ = &client;
    }
    // Clears inFlight_ on every way out, including a throw from Get, so no abort reaches a client
    // that is gone.
    struct TLeave
    {
        TCoverFetcher& fetcher;
        ~TLeave()
        {
            std::lock_guard lock(fetcher.mutex_);
            fetcher.inFlight_ = nullptr;
        }
    } leave{*this};
    return client.Get(job.url);
}
