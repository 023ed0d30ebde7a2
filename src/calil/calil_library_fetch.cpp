/*
 * Fetches a prefecture's Calil library list, one worker thread and HTTP client per request, and
 * reports back on the loader's thread. Load records the prefecture in loading_, so a second Load
 * for it is ignored while the first runs. The thread fetches through a polite caller, writes the
 * cache, and posts Loaded or Failed with a queued call. The destructor aborts every client and
 * joins every thread, so no worker outlives the loader.
 */
#include "calil/calil_library_fetch.h"

#include "calil/calil_manners.h"
#include "calil/calil_urls.h"
#include "libraries/http_client.h"
#include "util/error.h"

#include <QMetaObject>

#include <optional>

std::vector<TCalilSystem> FetchCalilLibraries(THttpClient& client, TPoliteCaller& caller, const QString& appKey,
                                              const QString& prefecture, const TCalilLibraryCache& cache)
{
    const QString url = CalilLibraryUrl(caller.Manners().baseUrl, appKey, prefecture);
    const QByteArray body = caller.Call([&] { return client.Get(url); });
    std::vector<TCalilSystem> systems = ParseCalilLibraryList(body, prefecture);
    // A failed cache write does not fail the fetch.
    try {
        cache.Write(prefecture, systems);
    } catch (const FileError&) {
        // Fetched again next time; the list in hand is as good.
    }
    return systems;
}

struct TCalilLibraryLoader::TJob
{
    THttpClient client;
    std::thread thread;
};

TCalilLibraryLoader::TCalilLibraryLoader(TCalilListSource source, QObject* parent)
    : QObject(parent), source_(std::move(source))
{
}

TCalilLibraryLoader::~TCalilLibraryLoader()
{
    // Holding the mutex keeps a Load from adding a thread while threads are joined.
    std::lock_guard lock(jobsMutex_);
    for (const auto& job : jobs_)
        job->client.Abort();
    for (const auto& job : jobs_)
        job->thread.join();
}

void TCalilLibraryLoader::Load(const QString& prefecture)
{
    // The running fetch's signal answers this call too.
    if (IsLoading(prefecture))
        return;
    loading_.append(prefecture);
    auto job = std::make_unique<TJob>();
    if (source_.proxy.use) {
        job->client.SetProxyServer(source_.proxy.server);
        job->client.SetProxyPort(source_.proxy.port);
        job->client.SetProxyUserName(source_.proxy.userName);
        job->client.SetProxyPassword(source_.proxy.password);
    }
    TJob* running = job.get();
    // The thread gets its own copy of the source.
    const TCalilListSource source = source_;
    // Runs on the loader's thread through the queued call, so loading_ is changed there and not on
    // the worker.
    const auto finish = [this, prefecture](std::vector<TCalilSystem> systems, QString failure,
                                           std::optional<TCalilFetchFailure> kind) {
        loading_.removeAll(prefecture);
        if (kind)
            Q_EMIT Failed(prefecture, failure, *kind);
        else
            Q_EMIT Loaded(prefecture, systems);
    };
    // Held while the thread starts and its job is stored, so the destructor always finds the job
    // of a running thread.
    std::lock_guard lock(jobsMutex_);
    running->thread = std::thread([this, running, source, prefecture, finish] {
        std::vector<TCalilSystem> systems;
        QString failure;
        std::optional<TCalilFetchFailure> kind;
        // Closing the dialog aborts the client: a wait for a busy Calil ends then too.
        TPoliteCaller caller(CalilManners(source.baseUrl), nullptr, [running] { return running->client.IsAborted(); },
                             {});
        try {
            systems = FetchCalilLibraries(running->client, caller, source.appKey, prefecture,
                                          TCalilLibraryCache(source.cacheFolder));
        } catch (const QuillmoorError& error) {
            failure = error.message();
            kind = CalilFetchFailureOf(error);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
            kind = CalilFetchFailureOf(error);
        }
        // Only the destructor aborts the client here, so after an abort nothing is posted to a
        // loader being destroyed.
        if (running->client.IsAborted())
            return; // the loader is going: nobody to tell
        QMetaObject::invokeMethod(
            this, [finish, systems = std::move(systems), failure, kind] { finish(systems, failure, kind); },
            Qt::QueuedConnection);
    });
    jobs_.push_back(std::move(job));
}
