#pragma once

#include <atomic>
#include <functional>

class QObject;

// What one search has learnt of the network: whether any of its requests
// got to a host (an answer of any kind, an error status too), and whether
// the search has told the user, with nothing reached, that the network is
// down. The driver and the search's workers share it; a worker of an
// earlier search keeps that search's own.
class TSearchReach final
{
public:
    TSearchReach() = default;
    // `whenFirstReached` runs once on the thread of `context`, queued, after
    // the first request that got to its host.
    TSearchReach(QObject* context, std::function<void()> whenFirstReached);

    // Any thread.
    void NoteReached();
    bool Reached() const { return reached_.load(std::memory_order_acquire); }
    // Told on the main thread. A search that reaches a host afterwards is
    // no longer taken for one without a network.
    void DeclareNetworkDown() { networkDown_.store(true, std::memory_order_release); }
    bool NetworkDown() const { return networkDown_.load(std::memory_order_acquire) && !Reached(); }

private:
    QObject* context_ = nullptr;
    std::function<void()> whenFirstReached_;
    std::atomic<bool> reached_{false};
    std::atomic<bool> networkDown_{false};
};
