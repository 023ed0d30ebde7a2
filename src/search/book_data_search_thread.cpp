#include "search/book_data_search_thread.h"

#include "bookdata/ndl_batch_lookup.h"
#include "bookdata/ndl_batch_verdict.h"
#include "bookdata/ndl_client.h"
#include "bookdata/openbd_client.h"
#include "libraries/http_utility.h"
#include "search/search_driver.h"
#include "util/error.h"

#include <QElapsedTimer>

namespace {

// NDL Search takes ISBNs of 10 or 13 digits; a search key is the ISBN-10
// form, a 979 ISBN-13 (which has none), or a shorter text that is no ISBN
// and is not worth a request.
bool NdlCanLookUp(const QString& isbn) { return isbn.size() == 10 || isbn.size() == 13; }

// openBD states no limit; it is only waited out when busy.
constexpr qint64 kOpenBdIntervalMs = 0;

} // namespace

// NDL's answers on their way to the table: each merged into what openBD
// said, gathered until the delivery interval is over. A stop drops them with
// the rest, as it drops an answer that arrives after it.
class TBookDataSearchThread::TNdlAnswers final
{
public:
    TNdlAnswers(TBookDataSearchThread& worker, const TNdlQueue& queue) : worker_(worker), queue_(queue)
    {
        sinceDelivery_.start();
    }

    // Each returns false when the search was stopped.
    bool Take(const QString& isbn, const std::optional<TBookFacts>& found)
    {
        TBookFacts merged = queue_.fromOpenBd.value(isbn);
        if (found)
            merged.FillMissingFrom(*found);
        pending_.append(merged.ToBookData(isbn));
        pendingRows_ += queue_.occurrences.value(isbn);
        return sinceDelivery_.elapsed() < kNdlDeliveryInterval.count() ? !worker_.isInterruptionRequested() : Flush();
    }

    bool Fail(const QStringList& isbns, const QString& message, TLookupFailureKind kind)
    {
        QStringList rows;
        for (const QString& isbn : isbns)
            rows += QStringList(queue_.occurrences.value(isbn), isbn);
        // What came before the failure is on screen before its box.
        return !worker_.isInterruptionRequested() && Flush() && worker_.Report(kNdlSourceName, message, kind)
               && worker_.DeliverFailure(rows, message);
    }

    bool Flush()
    {
        const bool goOn = worker_.Deliver(pending_, pendingRows_);
        pending_.clear();
        pendingRows_ = 0;
        sinceDelivery_.restart();
        return goOn;
    }

private:
    TBookDataSearchThread& worker_;
    const TNdlQueue& queue_;
    QList<TBookData> pending_;
    qsizetype pendingRows_ = 0;
    QElapsedTimer sinceDelivery_;
};

TBookDataSearchThread::TBookDataSearchThread(TSearchDriver& driver, const TProxySettings& proxy)
    : TSearchWorker(driver, proxy)
{
}

void TBookDataSearchThread::SetParameters(const QStringList& isbns, TBookDataSearchSettings settings)
{
    Isbns = isbns;
    settings_ = std::move(settings);
}

void TBookDataSearchThread::Search(THttpClient& client)
{
    const TPoliteCaller::TStop stop = [this] { return isInterruptionRequested(); };
    const TPoliteCaller::TNotice notice = [this](const QString& text) { Driver().ShowSearchNotice(text); };
    openBdCaller_.emplace(TServiceManners{kOpenBdSourceName, settings_.openBdBaseUrl, kOpenBdIntervalMs},
                          settings_.clock, stop, notice);
    ndlCaller_.emplace(TServiceManners{kNdlSourceName, settings_.ndlBaseUrl, settings_.ndlIntervalMs},
                       settings_.clock, stop, notice);
    for (qsizetype start = 0; start < Isbns.size(); start += kOpenBdMaxIsbns) {
        if (isInterruptionRequested() || !SearchBatch(Isbns.mid(start, kOpenBdMaxIsbns), client))
            return;
    }
}

bool TBookDataSearchThread::SearchBatch(const QStringList& batch, THttpClient& client)
{
    // An empty key has no place in openBD's list, whose answer is read by
    // position; it is no ISBN anyway and gets an answer of nothing.
    QStringList asked;
    QList<TBookData> nothingToAsk;
    for (const QString& isbn : batch) {
        if (isbn.isEmpty())
            nothingToAsk.append(TBookFacts().ToBookData(isbn));
        else
            asked.append(isbn);
    }
    std::vector<std::optional<TBookFacts>> answers;
    try {
        if (!asked.isEmpty())
            answers = openBdCaller_->Call([&] { return LookupOpenBd(asked, client, settings_.openBdBaseUrl); });
    } catch (const QuillmoorError& error) {
        if (isInterruptionRequested())
            return false;
        return Report(kOpenBdSourceName, error.message(), FailureKindOf(error)) && DeliverFailure(asked, error.message())
               && Deliver(nothingToAsk, nothingToAsk.size());
    }
    if (isInterruptionRequested())
        return false;

    // The books a publisher names as related are where other editions may
    // be found; they are not part of the book's record.
    QHash<QString, QStringList> related;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        if (const std::optional<TBookFacts>& found = answers[size_t(i)]; found && !found->RelatedIsbns.isEmpty())
            related.insert(asked[i], found->RelatedIsbns);
    }
    if (!related.isEmpty() && !OnMainThread([&] { Driver().KeepRelatedBooks(related); }))
        return false;

    // What openBD settled goes out at once; titles and dates of books that
    // lack a price too, but those count as answered only after NDL.
    QList<TBookData> now = nothingToAsk;
    QList<TBookData> awaitingNdl;
    qsizetype settled = nothingToAsk.size();
    TNdlQueue queue;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const QString& isbn = asked[i];
        const std::optional<TBookFacts>& found = answers[size_t(i)];
        if ((found && found->HasPrice()) || !NdlCanLookUp(isbn)) {
            now.append(found.value_or(TBookFacts()).ToBookData(isbn));
            ++settled;
            continue;
        }
        if (found && !found->IsEmpty())
            awaitingNdl.append(found->ToBookData(isbn));
        if (!queue.occurrences.contains(isbn)) {
            queue.isbns.append(isbn);
            queue.fromOpenBd.insert(isbn, found.value_or(TBookFacts()));
        }
        ++queue.occurrences[isbn];
    }
    return Deliver(now, settled, awaitingNdl) && AskNdl(queue, client);
}

bool TBookDataSearchThread::AskNdl(const TNdlQueue& queue, THttpClient& client)
{
    TNdlAnswers answers(*this, queue);
    QStringList rest = queue.isbns;
    bool batching =
        rest.size() > 1 && TNdlBatchVerdict::For(settings_.ndlBaseUrl) != TNdlBatchVerdict::TVerdict::Refused;
    while (!rest.isEmpty()) {
        if (isInterruptionRequested())
            return false;
        const bool goOn = batching ? AskNdlBatch(rest, batching, answers, client)
                                   : AskNdlSingle(rest.takeFirst(), answers, client);
        if (!goOn)
            return false;
    }
    return answers.Flush();
}

bool TBookDataSearchThread::AskNdlBatch(QStringList& rest, bool& batching, TNdlAnswers& answers,
                                        THttpClient& client)
{
    const QString& baseUrl = settings_.ndlBaseUrl;
    const QStringList batch = rest.first(NdlBatchSize(baseUrl, rest));
    rest.remove(0, batch.size());
    const TNdlFetch fetch = [&](const QString& url) {
        return ndlCaller_->Call([&] { return THttpUtility::GetText(url, client, kCodePageUnknown); });
    };
    TNdlBatchOutcome outcome;
    try {
        outcome = LookupNdlBatch(batch, baseUrl, fetch);
    } catch (const QuillmoorError& error) {
        return answers.Fail(batch, error.message(), FailureKindOf(error));
    }
    if (isInterruptionRequested())
        return false;
    TNdlBatchVerdict::Learn(baseUrl, outcome.refused ? TNdlBatchVerdict::TVerdict::Refused
                                                     : TNdlBatchVerdict::TVerdict::Accepted);
    QStringList unanswered;
    for (const QString& isbn : batch) {
        const auto found = outcome.found.constFind(isbn);
        if (found != outcome.found.cend()) {
            if (!answers.Take(isbn, *found))
                return false;
        } else if (outcome.refused) {
            unanswered.append(isbn);
        } else if (!answers.Take(isbn, std::nullopt)) {
            return false;
        }
    }
    if (outcome.refused) {
        // NDL does not take the batch form: one ISBN a request from now on.
        batching = false;
        rest = unanswered + rest;
    }
    return true;
}

bool TBookDataSearchThread::AskNdlSingle(const QString& isbn, TNdlAnswers& answers, THttpClient& client)
{
    std::optional<TBookFacts> found;
    try {
        found = ndlCaller_->Call([&] { return LookupNdl(isbn, client, settings_.ndlBaseUrl); });
    } catch (const QuillmoorError& error) {
        return answers.Fail({isbn}, error.message(), FailureKindOf(error));
    }
    return !isInterruptionRequested() && answers.Take(isbn, found);
}

bool TBookDataSearchThread::Deliver(const QList<TBookData>& books, qsizetype answered,
                                    const QList<TBookData>& provisional)
{
    if (books.isEmpty() && answered == 0 && provisional.isEmpty())
        return !isInterruptionRequested();
    return OnMainThread([&] { Driver().DeliverAmazonData(books, answered, provisional); });
}

bool TBookDataSearchThread::DeliverFailure(const QStringList& isbns, const QString& message)
{
    if (isbns.isEmpty())
        return !isInterruptionRequested();
    return OnMainThread([&] { Driver().DeliverBookDataFailure(isbns, message); });
}

bool TBookDataSearchThread::Report(const QString& sourceName, const QString& message, TLookupFailureKind kind)
{
    // Returns when the user has seen it; the user may have stopped the search.
    Driver().ReportLookupFailure(*this, sourceName, message, kind);
    return !isInterruptionRequested();
}
