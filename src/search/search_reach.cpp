#include "search/search_reach.h"

#include <QMetaObject>
#include <QObject>

TSearchReach::TSearchReach(QObject* context, std::function<void()> whenFirstReached)
    : context_(context), whenFirstReached_(std::move(whenFirstReached))
{
}

void TSearchReach::NoteReached()
{
    if (reached_.exchange(true, std::memory_order_acq_rel) || context_ == nullptr || !whenFirstReached_)
        return;
    // The driver lives until every worker of its searches has ended, so the
    // context is there; queued, so that a worker never waits for it.
    QMetaObject::invokeMethod(context_, whenFirstReached_, Qt::QueuedConnection);
}
