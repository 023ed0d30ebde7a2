#pragma once

#include <QString>

// An exclusive lock on a file beside the budget, held while the budget is
// read and rewritten, so that two programs never both spend the same
// requests. The system lets go of it when its holder ends, however it ends.
// The lock file is opened only as a regular file of its own name, never
// through a link: a lock is no reason to create or touch a file elsewhere.
class TCalilBudgetLock final
{
public:
    static constexpr int kWaitMs = 5000;

    // Raises CalilBudgetError when the lock cannot be had within kWaitMs.
    explicit TCalilBudgetLock(const QString& fileName);
    ~TCalilBudgetLock();
    TCalilBudgetLock(const TCalilBudgetLock&) = delete;
    TCalilBudgetLock& operator=(const TCalilBudgetLock&) = delete;

private:
    int fd_ = -1;
};
