/*
 * Does the cache reads for a search on the worker thread: the book-data source first, then each
 * library in turn, stopping between libraries when asked. Each read becomes fresh records, handed
 * to the driver in batches, and a list of keys the driver is then told to start asking. Every call
 * into the driver goes through OnMainThread, and a cache problem is told once for the whole read.
 */
#include "search/cache_read_thread.h"

#include "cache/lookup_cache_reader.h"
#include "search/search_driver.h"

#include <algorithm>

TCacheReadThread::TCacheReadThread(TSearchDriver& driver) : TSearchWorker(driver, TProxySettings{}) {}

void TCacheReadThread::SetParameters(const QStringList& keys, TCacheReading reading)
{
    keys_ = keys;
    reading_ = std::move(reading);
}

void TCacheReadThread::Search(THttpClient&)
{
    TLookupCacheReader reader(reading_.path, reading_.clock, reading_.busyTimeoutMs);
    const QStringList distinct = TCacheSession::DistinctKeys(keys_);
    // Without a book-data source the book read is skipped and only libraries are read.
    if (reading_.bookSource)
        ReadBooks(reader, distinct);
    for (const auto& [library, key] : reading_.libraries) {
        if (isInterruptionRequested())
            return;
        ReadHoldings(reader, distinct, library, key);
    }
}

void TCacheReadThread::ReadBooks(TLookupCacheReader& reader, const QStringList& distinct)
{
    const auto known = reader.FreshBooks(*reading_.bookSource, distinct, [this] { return isInterruptionRequested(); });
    // A stop during the read delivers nothing, not even the keys left to ask.
    if (isInterruptionRequested())
        return;
    TellProblem(reader);
    const TBooksFromCache taken = TCacheSession::TakeBooks(keys_, known);
    // The answered count of a batch sums the repeats of its records. For keys A, B, A, both fresh,
    // fresh is [A, B] and repeats is [2, 1], so the batch answers 3 rows.
    for (qsizetype first = 0; first < taken.fresh.size(); first += kBatchSize) {
        const qsizetype count = std::min(kBatchSize, taken.fresh.size() - first);
        const QList<TBookData> batch = taken.fresh.mid(first, count);
        qsizetype answered = 0;
        for (qsizetype i = first; i < first + count; ++i)
            answered += taken.repeats[i];
        OnMainThread([&] { Driver().DeliverCachedBooks(batch, answered); });
    }
    // The keys to ask are handed over after every fresh batch, even when none are left.
    OnMainThread([&] { Driver().StartBookDataSource(taken.toAsk); });
}

void TCacheReadThread::ReadHoldings(TLookupCacheReader& reader, const QStringList& distinct, const QString& library,
                                    const TLookupCache::TLibraryKey& key)
{
    const auto last = reader.LastHoldings(key, distinct, [this] { return isInterruptionRequested(); });
    if (isInterruptionRequested())
        return;
    TellProblem(reader);
    // The fresh answers are taken; what the stale ones said is what the new
    // answers are compared with.
    QHash<QString, TLookupCache::THoldingEntry> known;
    QHash<QString, QString> before;
    const qint64 now = reading_.clock().toSecsSinceEpoch();
    // An answer is fresh when it was fetched no longer ago than its freshness for this route and
    // answer kind. With a freshness of 86400 s, an answer fetched 90000 s ago goes to `before`.
    for (auto entry = last.cbegin(); entry != last.cend(); ++entry) {
        if (entry->fetched.toSecsSinceEpoch() >= now - Freshness::OfHolding(key.via, entry->answer.Kind).count())
            known.insert(entry.key(), entry.value());
        else
            before.insert(entry.key(), HoldingStateOf(entry->answer));
    }
    const THoldingsFromCache taken = TCacheSession::TakeHoldings(keys_, known);
    // Earlier states go to the driver before the fresh answers and before the library's worker is
    // started.
    if (!before.isEmpty())
        OnMainThread([&] { Driver().KeepEarlierStates(library, before); });
    for (qsizetype first = 0; first < taken.fresh.size(); first += kBatchSize) {
        // No answered count here: TakeHoldings already gives one entry per occurrence of a key.
        const auto batch = taken.fresh.mid(first, kBatchSize);
        OnMainThread([&] { Driver().DeliverCachedHoldings(library, batch); });
    }
    OnMainThread([&] { Driver().StartLibrary(library, taken.toAsk); });
}

void TCacheReadThread::TellProblem(const TLookupCacheReader& reader)
{
    // told_ keeps the notice to one, however many sources meet the same problem.
    if (told_ || reader.Problem().isEmpty())
        return;
    told_ = true;
    OnMainThread([&] { Driver().TellCacheProblem(reader.Problem()); });
}
