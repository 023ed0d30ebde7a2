/*
 * Keeps one verdict per base URL in a process-wide hash guarded by one mutex. An unknown address
 * reads as Untried, and once Refused is stored, Learn never changes it.
 */
#include "bookdata/ndl_batch_verdict.h"

#include <QHash>

#include <mutex>

namespace {

std::mutex verdictsMutex;
QHash<QString, TNdlBatchVerdict::TVerdict>& Verdicts()
{
    static QHash<QString, TNdlBatchVerdict::TVerdict> verdicts;
    return verdicts;
}

} // namespace

TNdlBatchVerdict::TVerdict TNdlBatchVerdict::For(const QString& baseUrl)
{
    std::lock_guard lock(verdictsMutex);
    return Verdicts().value(baseUrl, TVerdict::Untried);
}

void TNdlBatchVerdict::Learn(const QString& baseUrl, TVerdict verdict)
{
    std::lock_guard lock(verdictsMutex);
    TVerdict& known = Verdicts()[baseUrl];
    if (known != TVerdict::Refused)
        known = verdict;
}
