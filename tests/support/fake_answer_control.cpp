/*
 * Holds one mutex-guarded answer plan that a fake service reads per request. Wait sleeps out the
 * delay, or less once Stop sets stopping_, then hands back either a queued busy plan or the
 * standing plan.
 */
#include "support/fake_answer_control.h"

void FakeAnswerControl::SetDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void FakeAnswerControl::AnswerStatus(int status)
{
    std::lock_guard lock(mutex_);
    plan_.status = status;
}

void FakeAnswerControl::ServeBody(const QByteArray& body)
{
    std::lock_guard lock(mutex_);
    plan_.body = body;
}

void FakeAnswerControl::AnswerBusy(int status, int count, const QByteArray& retryAfter)
{
    std::lock_guard lock(mutex_);
    busy_ = TPlan{status, QByteArray(), retryAfter};
    busyLeft_ = count;
}

FakeAnswerControl::TPlan FakeAnswerControl::Wait()
{
    std::unique_lock lock(mutex_);
    // The predicate ends the wait at once after Stop, also on later calls, since stopping_ is
    // never reset.
    stopped_.wait_for(lock, delay_, [this] { return stopping_; });
    // Each call uses up one busy answer; e.g. count 2 gives busy, busy, then plan_.
    if (busyLeft_ > 0) {
        --busyLeft_;
        return busy_;
    }
    return plan_;
}

void FakeAnswerControl::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}
