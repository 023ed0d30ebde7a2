/*
 * Finds the other editions of each candidate book and works out which libraries to ask for them.
 * Search opens the lookup cache only when the settings name one and it proves usable. FindGroups
 * first takes and delivers the groups the cache knows fresh, then asks NDL through a polite caller
 * for the rest, delivering each group as it comes. EditionsToAsk merges the groups into one key
 * list per library and delivers the holdings the cache knows fresh. Search then hands what is left
 * to the driver on the main thread; a stop during the finding means the driver is never told what
 * to ask.
 */
#include "search/edition_search_thread.h"

#include "bookdata/ndl_client.h"
#include "books/isbn.h"
#include "cache/lookup_cache_reader.h"
#include "libraries/http_utility.h"
#include "search/search_driver.h"
#include "util/code_page.h"
#include "util/error.h"

#include <QSet>

TEditionSearchThread::TEditionSearchThread(TSearchDriver& driver, const TProxySettings& proxy)
    : TSearchWorker(driver, proxy)
{
}

TEditionSearchThread::~TEditionSearchThread() = default;

void TEditionSearchThread::SetParameters(std::vector<TEditionCandidate> candidates, TEditionSearchSettings settings)
{
    candidates_ = std::move(candidates);
    settings_ = std::move(settings);
}

void TEditionSearchThread::Search(THttpClient& client)
{
    std::optional<TLookupCacheReader> reader;
    if (settings_.cache)
        reader.emplace(settings_.cache->path, settings_.cache->clock, settings_.cache->busyTimeoutMs);
    // A cache that cannot be used counts as no cache: every group then comes from NDL, and every
    // holding is asked of the libraries.
    TLookupCacheReader* const cache = reader && reader->IsUsable() ? &*reader : nullptr;
    QHash<QString, std::vector<TEdition>> groups;
    // When stopped, nothing is handed to the driver to ask.
    if (!FindGroups(client, cache, groups))
        return;
    const QHash<QString, QStringList> toAsk = EditionsToAsk(groups, cache);
    OnMainThread([&] { Driver().AskEditionsAt(toAsk); });
}

bool TEditionSearchThread::FindGroups(THttpClient& client, TLookupCacheReader* reader,
                                      QHash<QString, std::vector<TEdition>>& groups)
{
    const QString& origin = settings_.ndlBaseUrl;
    if (reader != nullptr) {
        QStringList isbn13s;
        for (const TEditionCandidate& candidate : candidates_)
            isbn13s.append(candidate.isbn13);
        // The groups read here mark their candidates as known, so the NDL loop below skips them.
        groups = reader->FreshEditions(origin, isbn13s, [this] { return isInterruptionRequested(); });
        QList<TFoundEditions> known;
        for (const TEditionCandidate& candidate : candidates_) {
            if (const auto group = groups.constFind(candidate.isbn13); group != groups.cend())
                known.append({candidate.key, candidate.isbn13, *group, false});
        }
        // A false from the delivery ends the finding, as a stop does.
        if (!known.isEmpty() && !OnMainThread([&] { Driver().DeliverEditions(known); }))
            return false;
    }

    const TPoliteCaller::TStop stop = [this] { return isInterruptionRequested(); };
    const TPoliteCaller::TNotice notice = [this](const QString& text) { Driver().ShowSearchNotice(text); };
    // The caller is kept in a member so the fetch below can reach it; it paces requests by the
    // configured interval and shows its waits as search notices.
    ndlCaller_.emplace(TServiceManners{kNdlSourceName, origin, settings_.ndlIntervalMs}, settings_.clock, stop,
                       notice);
    const TNdlFetch fetch = [&](const QString& url) {
        return ndlCaller_->Call([&] { return THttpUtility::GetText(url, client, kCodePageUnknown); });
    };
    for (const TEditionCandidate& candidate : candidates_) {
        // This skips candidates known from the cache, and also a later candidate whose ISBN-13 an
        // earlier one already fetched, so each ISBN-13 is asked once.
        if (groups.contains(candidate.isbn13))
            continue;
        if (isInterruptionRequested())
            return false;
        TEditionOutcome outcome;
        try {
            outcome = FindOtherEditions(candidate.facts, candidate.isbn13, origin, fetch);
        } catch (const QuillmoorError& error) {
            // A failure that comes from the stop itself is not reported.
            if (isInterruptionRequested())
                return false;
            // NDL cannot be reached or keeps refusing: the editions found so
            // far are still worth asking for, the rest are not looked for.
            Driver().ReportLookupFailure(*this, kNdlSourceName, error.message());
            break;
        }
        // Not knowing is not the same as there being none: nothing is kept.
        if (outcome.refused)
            continue;
        groups.insert(candidate.isbn13, outcome.editions);
        // Marked as fetched, so the driver can tell it apart from a group the cache supplied.
        const QList<TFoundEditions> found{{candidate.key, candidate.isbn13, std::move(outcome.editions), true}};
        if (!OnMainThread([&] { Driver().DeliverEditions(found); }))
            return false;
    }
    // A stop that comes after the last candidate still counts as stopped.
    return !isInterruptionRequested();
}

QHash<QString, QStringList> TEditionSearchThread::EditionsToAsk(const QHash<QString, std::vector<TEdition>>& groups,
                                                                TLookupCacheReader* reader)
{
    // By library, in the order first wanted: the editions' search keys, once each.
    QHash<QString, QStringList> wanted;
    // Per library, the keys already listed. For example, if candidates A and B both list library L
    // and both groups hold edition X, then X is appended to L only once, at A's turn.
    QHash<QString, QSet<QString>> seen;
    for (const TEditionCandidate& candidate : candidates_) {
        const auto group = groups.constFind(candidate.isbn13);
        if (group == groups.cend())
            continue;
        for (const TEdition& edition : *group) {
            const QString key = SearchKeyOfIsbn(edition.isbn13);
            for (const QString& library : candidate.libraries) {
                QSet<QString>& known = seen[library];
                if (!known.contains(key)) {
                    known.insert(key);
                    wanted[library].append(key);
                }
            }
        }
    }
    // Without a cache, every wanted key goes to the driver.
    if (reader == nullptr)
        return wanted;
    QHash<QString, QStringList> toAsk;
    for (const auto& known : settings_.cache->libraries) {
        // Named apart: clang 14 lets no lambda take a structured binding.
        const QString& library = known.first;
        const TLookupCache::TLibraryKey& libraryKey = known.second;
        // A library the cache can look up but nobody wants is skipped and left untouched.
        const QStringList keys = wanted.value(library);
        if (keys.isEmpty())
            continue;
        const QHash<QString, TLookupCache::THoldingEntry> fresh =
            reader->FreshHoldings(libraryKey, keys, [this] { return isInterruptionRequested(); });
        // The fresh holdings are delivered at once; only the keys without a fresh entry are still
        // to be asked.
        const THoldingsFromCache taken = TCacheSession::TakeHoldings(keys, fresh);
        if (!taken.fresh.isEmpty())
            OnMainThread([&] { Driver().DeliverEditionHoldings(library, taken.fresh); });
        if (!taken.toAsk.isEmpty())
            toAsk.insert(library, taken.toAsk);
        // Once removed, wanted keeps only the libraries with no cache key, and the loop below
        // passes those on whole.
        wanted.remove(library);
    }
    // Libraries the cache does not know how to look up are asked for all.
    for (auto rest = wanted.cbegin(); rest != wanted.cend(); ++rest)
        toAsk.insert(rest.key(), rest.value());
    return toAsk;
}
