#include "search/library_search_thread.h"

#include "libraries/base_lib.h"
#include "libraries/error_reporter.h"
#include "search/main_thread_call.h"
#include "search/search_driver.h"

#include <optional>

namespace {

struct TFailure
{
    QString message;
    TCatalogueFailureKind kind = TCatalogueFailureKind::Other;

    bool IsUnreachable() const { return kind == TCatalogueFailureKind::Unreachable; }
};

} // namespace

// Remembers a backend's failure, so that the empty text the backend then
// answers is not taken for "not held"; the worker tells the user.
class TLibrarySearchThread::FailureRecorder final : public TErrorReporter
{
public:
    void ReportError(const QString& message, TCatalogueFailureKind kind) override { failure_ = TFailure{message, kind}; }

    // The failure met since the last call, if any.
    std::optional<TFailure> TakeFailure() { return std::exchange(failure_, std::nullopt); }

private:
    std::optional<TFailure> failure_;
};

TLibrarySearchThread::TLibrarySearchThread(TSearchDriver& driver, const TProxySettings& proxy)
    : TSearchWorker(driver, proxy)
{
}

void TLibrarySearchThread::SetParameters(const QStringList& isbns, const TBaseLib& library)
{
    Isbns = isbns;
    Library = &library;
}

void TLibrarySearchThread::Search(THttpClient& client)
{
    FailureRecorder failures;
    std::optional<QString> heldReport;
    for (qsizetype i = 0; i < Isbns.size(); ++i) {
        if (isInterruptionRequested())
            return;
        const QString result = Library->Search(Isbns[i], client, failures);
        const std::optional<TFailure> failure = failures.TakeFailure();
        // An answer that arrives after the search was stopped is dropped.
        if (isInterruptionRequested())
            return;
        // Once the search has told that the network is down, a host that
        // cannot be reached is not asked a second time.
        if (failure && failure->IsUnreachable() && (heldReport || Reach().NetworkDown())) {
            GiveUp(i, failure->message);
            return;
        }
        if (heldReport)
            Report(*std::exchange(heldReport, std::nullopt), TLookupFailureKind::Unreachable);
        if (failure && failure->IsUnreachable())
            heldReport = failure->message;
        else if (failure)
            Report(failure->message, TLookupFailureKind::Other);
        Deliver({Isbns[i]}, failure ? TLibraryAnswer::Failure(failure->message) : TLibraryAnswer::FromSearchResult(result));
    }
    if (heldReport)
        Report(*heldReport, TLookupFailureKind::Unreachable);
}

void TLibrarySearchThread::GiveUp(qsizetype index, const QString& failure)
{
    Deliver({Isbns[index]}, TLibraryAnswer::Failure(failure));
    // Every cell first, then the one box, which may wait long for the user.
    Deliver(Isbns.mid(index + 1), TLibraryAnswer::Failure(kNotAskedReason));
    Report(kNotAskedReason + QStringLiteral(": ") + failure, TLookupFailureKind::Unreachable);
}

void TLibrarySearchThread::Report(const QString& message, TLookupFailureKind kind)
{
    Driver().ReportLookupFailure(*this, Library->GetName(), message, kind);
}

void TLibrarySearchThread::Deliver(const QStringList& isbns, const TLibraryAnswer& answer)
{
    if (isbns.isEmpty())
        return;
    CallOnMainThread(&Driver(), [&] {
        for (const QString& isbn : isbns) {
            // Stopped while this call waited to be served: the answers stay out.
            if (isInterruptionRequested())
                return;
            Driver().DeliverLibraryAnswer(isbn, answer, Library->GetName());
        }
    });
}
