#pragma once

#include "cache/lookup_cache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// Reads the fresh answers of whole lists of ISBNs, on a connection of its
// own to a file that a TLookupCache has already made ready (created,
// checked, its tables brought up to date): it does none of that, so opening
// it costs next to nothing. All its reads are one read transaction, so they
// see the file as it stood at the first, whatever another program writes
// meanwhile; a few large queries stand for one query per ISBN.
//
// Used on the thread that made it, which may be any: the connection is that
// thread's. A read that fails leaves it unusable; Problem() tells why.
class TLookupCacheReader final
{
public:
    // Asked between the queries of a long list: true ends the reading there.
    using Stop = std::function<bool()>;

    // The clock gives UTC, as the cache's own.
    TLookupCacheReader(const QString& path, TLookupCache::Clock clock,
                       int busyTimeoutMs = TLookupCache::kBusyTimeoutMs);
    ~TLookupCacheReader();
    TLookupCacheReader(const TLookupCacheReader&) = delete;
    TLookupCacheReader& operator=(const TLookupCacheReader&) = delete;

    bool IsUsable() const { return usable_; }
    // Why the cache could not be read; empty while all is well.
    const QString& Problem() const { return problem_; }

    // The fresh entries among the ISBNs (distinct search keys), by ISBN.
    // Stopped or failed, what was read of the list is left out too.
    QHash<QString, TLookupCache::TBookEntry> FreshBooks(const TLookupCache::TSourceKey& source,
                                                        const QStringList& isbns, const Stop& stop = {});
    QHash<QString, TLookupCache::THoldingEntry> FreshHoldings(const TLookupCache::TLibraryKey& library,
                                                              const QStringList& isbns, const Stop& stop = {});

    // What each library last said of the ISBNs, however long ago, with when:
    // what a watch compares a new answer with, and how it tells which books
    // were asked longest ago.
    QHash<QString, TLookupCache::THoldingEntry> LastHoldings(const TLookupCache::TLibraryKey& library,
                                                             const QStringList& isbns, const Stop& stop = {});

    // The fresh edition groups among the books (ISBN-13s), as NDL at
    // `origin` answered them, by ISBN-13.
    QHash<QString, std::vector<TEdition>> FreshEditions(const QString& origin, const QStringList& isbn13s,
                                                        const Stop& stop = {});

private:
    // Runs `read` over the ISBNs a chunk at a time, each chunk's ISBNs bound
    // after `fixed`; `row` takes every row. false: stopped or failed.
    bool ReadChunks(const QString& select, const QVariantList& fixed, const QStringList& isbns, const Stop& stop,
                    const std::function<void(const QSqlQuery&)>& row);
    bool BeginReading();
    void Fail(const QString& problem);

    QString connection_;
    TLookupCache::Clock clock_;
    bool usable_ = false;
    bool reading_ = false;
    QString problem_;
};
