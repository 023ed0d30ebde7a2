#pragma once

#include "results/library_answer.h"
#include "search/lookup_failure_kind.h"
#include "search/search_worker.h"

#include <QStringList>

class TBaseLib;

// Searches one library's catalogue for every ISBN of a search, one after the
// other, and delivers each answer to the results table on the main thread.
// A request that failed is delivered as a failure, not as "not held", and
// reported to the user.
//
// A catalogue whose host cannot be reached costs a connect time-out and a
// box per ISBN; after two such failures in a row it is asked no more in this
// search: the ISBNs left fail at once with kNotAskedReason, and the user
// hears of it once. So the report of an unreachable failure is held back
// until the next request shows whether the host can be reached: if it
// cannot, one report for the library takes the place of both; if it gives
// an answer of any kind, the held report goes out as it would have; after
// the last ISBN, it goes out then. Once the search has found the network
// down, the first such failure gives the library up.
class TLibrarySearchThread final : public TSearchWorker
{
    Q_OBJECT

public:
    // The reason given for the ISBNs not asked of a library given up.
    static inline const QString kNotAskedReason = QStringLiteral("接続できないため問い合わせを省略しました");

    TLibrarySearchThread(TSearchDriver& driver, const TProxySettings& proxy);

    // Called before the thread starts.
    void SetParameters(const QStringList& isbns, const TBaseLib& library);

private:
    class FailureRecorder;

    void Search(THttpClient& client) override;
    // The ISBN at `index` met the second unreachable failure in a row.
    void GiveUp(qsizetype index, const QString& failure);
    void Report(const QString& message, TLookupFailureKind kind);
    // Delivers the same answer for each ISBN, on the main thread.
    void Deliver(const QStringList& isbns, const TLibraryAnswer& answer);

    QStringList Isbns;
    const TBaseLib* Library = nullptr;
};
