#pragma once

#include <QList>

#include <mutex>
#include <utility>

// The requests a fake server received, in order, safe to read from the test
// while the server's threads add to it. A request is logged when it arrives
// and completed when it is answered; a test may clear the log in between.
template <typename Request>
class FakeRequestLog final
{
public:
    // The place of the new entry, for Complete().
    qsizetype Add(Request request)
    {
        std::lock_guard lock(mutex_);
        requests_.append(std::move(request));
        return requests_.size() - 1;
    }

    // Applies `complete` to the entry at `index` unless the log was cleared since.
    template <typename Completion>
    void Complete(qsizetype index, Completion complete)
    {
        std::lock_guard lock(mutex_);
        if (index < requests_.size())
            complete(requests_[index]);
    }

    QList<Request> All() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    int Count() const
    {
        std::lock_guard lock(mutex_);
        return int(requests_.size());
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    mutable std::mutex mutex_;
    QList<Request> requests_;
};
