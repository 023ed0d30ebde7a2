#pragma once

#include "bookdata/book_facts.h"
#include "pacing/polite_caller.h"
#include "search/lookup_failure_kind.h"
#include "search/search_worker.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class TServiceClock;

// Where and under which rules the keyless sources are asked.
struct TBookDataSearchSettings
{
    QString openBdBaseUrl;
    QString ndlBaseUrl;
    // The least time between the starts of two requests to NDL Search.
    qint64 ndlIntervalMs = 1000;
    // The clock the pace and the waits are kept by; the wall clock when unset.
    std::shared_ptr<const TServiceClock> clock;
};

// Fills the book columns without a key: asks openBD for up to a thousand
// ISBNs at a time, then NDL Search for each ISBN that openBD did not know or
// gave no price for; NDL's values only fill what openBD left empty. NDL is
// asked one request at a time, at its pace: several books by twenty in one
// SRU query, as long as NDL takes such queries (see TNdlBatchVerdict), else
// one ISBN a request; a single book always with one. A service that answers
// busy (429, 503) is waited out, with a notice, as TPoliteCaller does.
// Delivers through the same path as the bookseller's worker: what openBD
// gave at once, NDL's answers as they come, gathered over at most
// kNdlDeliveryInterval so that the pace of the requests does not hang on a
// busy main thread. A failed request is reported to the user once and marks
// its ISBNs' empty book cells as failed; cells already filled keep their
// values.
class TBookDataSearchThread final : public TSearchWorker
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kNdlDeliveryInterval{100};

    TBookDataSearchThread(TSearchDriver& driver, const TProxySettings& proxy);

    // Called before the thread starts.
    void SetParameters(const QStringList& isbns, TBookDataSearchSettings settings);

private:
    // What openBD said about the ISBNs that wait for NDL, and how many rows
    // of the search list each stands for.
    struct TNdlQueue
    {
        QStringList isbns; // distinct, in list order
        QHash<QString, TBookFacts> fromOpenBd;
        QHash<QString, qsizetype> occurrences;
    };
    class TNdlAnswers;

    void Search(THttpClient& client) override;
    // False when the search was stopped meanwhile.
    bool SearchBatch(const QStringList& batch, THttpClient& client);
    bool AskNdl(const TNdlQueue& queue, THttpClient& client);
    // Asks NDL for the first books of `rest` in one query and takes them
    // off; the books a refused query leaves go back to its front.
    bool AskNdlBatch(QStringList& rest, bool& batching, TNdlAnswers& answers, THttpClient& client);
    bool AskNdlSingle(const QString& isbn, TNdlAnswers& answers, THttpClient& client);

    // Each returns false when the search was stopped before it got through.
    // `provisional`: shown now, but still waiting for NDL.
    bool Deliver(const QList<TBookData>& books, qsizetype answered, const QList<TBookData>& provisional = {});
    bool DeliverFailure(const QStringList& isbns, const QString& message);
    bool Report(const QString& sourceName, const QString& message, TLookupFailureKind kind);

    QStringList Isbns;
    TBookDataSearchSettings settings_;
    // While Search() runs.
    std::optional<TPoliteCaller> openBdCaller_;
    std::optional<TPoliteCaller> ndlCaller_;
};
