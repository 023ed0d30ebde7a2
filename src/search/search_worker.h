#pragma once

#include "config/app_config.h"
#include "search/search_reach.h"

#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

class THttpClient;
class TSearchDriver;

// What every worker shares: an HTTP client of their own, set up with the
// proxy settings taken when the search started and released on every way
// out, that tells the search whenever a request got to its host; a report
// to the driver as the very last act, on every way out; and a way for the
// driver to cut a transfer short when the program closes.
class TSearchWorker : public QThread
{
    Q_OBJECT

public:
    ~TSearchWorker() override;

    // Ends the transfer in progress and every later one. Any thread; used
    // only when the program closes ("検索中止" never aborts a request).
    void AbortTransfers();

    // Waits until the thread has ended; after it the object may be deleted.
    void WaitUntilEnded();

    // What the search knows of the network. Set before the thread starts.
    void SetSearchReach(std::shared_ptr<TSearchReach> reach) { reach_ = std::move(reach); }

protected:
    TSearchWorker(TSearchDriver& driver, const TProxySettings& proxy);

    // The worker's own loop, with its client. It checks
    // isInterruptionRequested() before and after every request.
    virtual void Search(THttpClient& client) = 0;

    TSearchDriver& Driver() const { return driver_; }
    // Runs `call` (a delivery to the driver) on the main thread, unless the
    // search is stopped before it is served there: what a stopped search
    // found stays out. Whether the search goes on.
    bool OnMainThread(const std::function<void()>& call);
    const TSearchReach& Reach() const { return *reach_; }

private:
    void run() final;
    void NotifyFinished();

    TSearchDriver& driver_;
    const TProxySettings proxy_;
    std::shared_ptr<TSearchReach> reach_ = std::make_shared<TSearchReach>();
    std::mutex clientMutex_;
    THttpClient* client_ = nullptr; // while run() holds one
    bool aborted_ = false;
};
