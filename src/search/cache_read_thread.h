#pragma once

#include "search/cache_session.h"
#include "search/search_worker.h"

#include <QStringList>

class TLookupCacheReader;

// Reads what the lookup cache knows fresh for a search, off the main thread,
// so that the window goes on answering however long the list: the book-data
// source first, then each library in the search's order, all in one read
// transaction. What it finds reaches the results table in batches; after
// each source it tells the driver which of that source's keys are left to
// ask, so that source's worker starts while the others are still read.
//
// A cache that cannot be read takes nothing from the search: its problem is
// told once, and every key of the sources not yet read is left to ask.
// Stopped, it ends at its next query and delivers nothing more.
class TCacheReadThread final : public TSearchWorker
{
    Q_OBJECT

public:
    // Answers in one call into the main thread: small enough that the
    // window paints between two, large enough that a long list takes few.
    static constexpr qsizetype kBatchSize = 2000;

    explicit TCacheReadThread(TSearchDriver& driver);

    // Called before the thread starts.
    void SetParameters(const QStringList& keys, TCacheReading reading);

private:
    // Asks nobody: the client goes unused.
    void Search(THttpClient& client) override;
    void ReadBooks(TLookupCacheReader& reader, const QStringList& distinct);
    void ReadHoldings(TLookupCacheReader& reader, const QStringList& distinct, const QString& library,
                      const TLookupCache::TLibraryKey& key);
    // The reader met a problem: told once.
    void TellProblem(const TLookupCacheReader& reader);

    QStringList keys_;
    TCacheReading reading_;
    bool told_ = false;
};
