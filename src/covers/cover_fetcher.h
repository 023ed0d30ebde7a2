#pragma once

#include "config/app_config.h"
#include "covers/cover_folder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class THttpClient;

// Fetches cover pictures for a window that must never wait: on one thread
// of its own, from the cover folder when the picture is there, else from
// the address, whose answer is kept. The reader moves through the rows
// faster than a slow server answers, and only the last row's cover matters:
// a new request supersedes the one before, whose transfer is cut short, so
// a stalled server holds up at most the request that went to it, and never
// more than the one thread runs.
//
// The outcome reaches the thread that owns the fetcher as Delivered, and
// only for the request that is still the latest. An answer of 404 or 410,
// or one that is no picture, is remembered as "no cover" for a while; a
// failure of the network is not, so the next request asks again.
class TCoverFetcher final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kTotalTimeout{30'000};

    explicit TCoverFetcher(QString folder, QObject* parent = nullptr);
    // Cuts the transfer in progress short and waits for the thread.
    ~TCoverFetcher() override;
    TCoverFetcher(const TCoverFetcher&) = delete;
    TCoverFetcher& operator=(const TCoverFetcher&) = delete;

    // Wants the cover at the address, through the proxy when it is in use;
    // any earlier request is given up. An address that is not http or https
    // is never asked: it delivers "no cover".
    void Request(const QString& url, const TProxySettings& proxy);
    // Wants no cover: the request under way is given up, nothing is delivered.
    void Cancel();

Q_SIGNALS:
    // The picture's bytes as they came; empty when the address has no cover
    // or could not be fetched.
    void Delivered(const QString& url, const QByteArray& bytes);

private:
    struct TJob
    {
        QString url;
        TProxySettings proxy;
        quint64 ticket = 0;
    };

    void Run();
    QByteArray Fetch(const TJob& job);
    QByteArray Download(const TJob& job);
    // Under the lock: whether the ticket is that of the latest request.
    bool IsLatest(quint64 ticket) const { return ticket == latest_ && !stopping_; }
    // Under the lock: gives up the transfer in progress.
    void AbortInFlight();

    TCoverFolder folder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<TJob> pending_;
    THttpClient* inFlight_ = nullptr;
    quint64 latest_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
