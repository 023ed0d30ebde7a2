#pragma once

#include "bookdata/book_facts.h"
#include "editions/edition_search.h"
#include "pacing/polite_caller.h"
#include "search/cache_session.h"
#include "search/search_worker.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TServiceClock;

// A book of the search whose other editions are wanted: some library does
// not lend the book itself.
struct TEditionCandidate
{
    // The book's search key, and its ISBN-13 (what edition groups are kept by).
    QString key;
    QString isbn13;
    TBookFacts facts;
    // The libraries to ask for its other editions, in the search's order.
    QStringList libraries;
};

// The editions NDL (or the cache) told for one book.
struct TFoundEditions
{
    QString key;
    QString isbn13;
    std::vector<TEdition> editions;
    // Fetched now, to be remembered; false for a group the cache knew.
    bool fetched = false;
};

// Where and under which rules NDL is asked for the editions.
struct TEditionSearchSettings
{
    QString ndlBaseUrl;
    qint64 ndlIntervalMs = 1000;
    std::shared_ptr<const TServiceClock> clock;
    // What to read from the lookup cache: the edition groups and the
    // libraries' answers for the editions. None: read nothing.
    std::optional<TCacheReading> cache;
};

// After the books' own answers are in: finds the other editions of each
// candidate, from the cache where it knows them fresh, else from NDL, one
// book a request at NDL's pace (shared with every other request to NDL of
// the program), and delivers each group as it is known. Then works out which
// editions each library is to be asked for, delivers what the cache knows of
// those, and hands the rest to the driver to ask. A failed request to NDL
// is told once and ends the finding: what was found is still asked for.
class TEditionSearchThread final : public TSearchWorker
{
    Q_OBJECT

public:
    TEditionSearchThread(TSearchDriver& driver, const TProxySettings& proxy);
    ~TEditionSearchThread() override;

    // Called before the thread starts.
    void SetParameters(std::vector<TEditionCandidate> candidates, TEditionSearchSettings settings);

private:
    void Search(THttpClient& client) override;
    // Finds the groups, cached or asked; false when stopped.
    bool FindGroups(THttpClient& client, class TLookupCacheReader* reader,
                    QHash<QString, std::vector<TEdition>>& groups);
    // Which edition keys each library is to be asked for: takes what the
    // cache knows and returns the rest, by library.
    QHash<QString, QStringList> EditionsToAsk(const QHash<QString, std::vector<TEdition>>& groups,
                                              class TLookupCacheReader* reader);

    std::vector<TEditionCandidate> candidates_;
    TEditionSearchSettings settings_;
    std::optional<TPoliteCaller> ndlCaller_;
};
