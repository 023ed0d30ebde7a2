#pragma once

#include "cache/lookup_cache.h"
#include "results/book_data.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What a search is to read from the lookup cache, on a thread of its own
// (see TCacheReadThread): the file, and how each source of the search is
// known in it.
struct TCacheReading
{
    QString path;
    TLookupCache::Clock clock;
    int busyTimeoutMs = TLookupCache::kBusyTimeoutMs;
    std::optional<TLookupCache::TSourceKey> bookSource;
    // By the library's name, in the order of the search.
    std::vector<std::pair<QString, TLookupCache::TLibraryKey>> libraries;
};

// What the cache knew of the book-data source, as the search takes it.
struct TBooksFromCache
{
    // One record per distinct key, marked with the time it was fetched, in
    // the order the keys first appear; with how often its key is in the list.
    QList<TBookData> fresh;
    QList<int> repeats;
    // The keys (in list order, repeats kept) still to ask.
    QStringList toAsk;
};

// The same for one library: every fresh answer once per repeat of its key.
struct THoldingsFromCache
{
    QList<std::pair<QString, TLibraryAnswer>> fresh;
    QStringList toAsk;
};

// How one search uses the lookup cache: it takes the fresh answers from it
// instead of asking, and writes every new answer back. Without a cache it
// takes nothing and keeps nothing. Main thread only, but for the rules by
// which the answers read are taken, which any thread may use.
class TCacheSession final
{
public:
    enum class TReading {
        Fresh,   // take the fresh answers
        Nothing, // ask everything again, but keep the new answers
    };

    TCacheSession() = default;
    TCacheSession(TLookupCache* cache, TReading reading);

    // The book-data source the search asks; unset when it asks none.
    void SetBookSource(std::optional<TLookupCache::TSourceKey> source) { bookSource_ = std::move(source); }
    // How each library of the search is asked.
    void AddLibrary(const QString& name, const TLookupCache::TLibraryKey& key) { libraries_.insert(name, key); }

    // What to read for these libraries (in this order) and the book-data
    // source; nothing when the search takes nothing from the cache.
    std::optional<TCacheReading> Reading(const QStringList& libraryNames) const;

    // The keys worth a look, once each: an empty key names no book.
    static QStringList DistinctKeys(const QStringList& keys);
    static TBooksFromCache TakeBooks(const QStringList& keys,
                                     const QHash<QString, TLookupCache::TBookEntry>& known);
    static THoldingsFromCache TakeHoldings(const QStringList& keys,
                                           const QHash<QString, TLookupCache::THoldingEntry>& known);

    // New answers of this search, kept for the next one.
    void RememberBooks(const QList<TBookData>& books);
    void RememberHolding(const QString& library, const QString& isbn, const TLibraryAnswer& answer);
    // A book's other editions (by its ISBN-13) as NDL at `origin` told them.
    void RememberEditions(const QString& origin, const QString& isbn13, const std::vector<TEdition>& editions)
    {
        if (cache_ != nullptr)
            cache_->PutEditions(origin, isbn13, editions);
    }
    // Writes what was remembered; returns what went wrong with the cache, once.
    QString Flush();
    // The cache could not be read: the search leaves it alone from now on,
    // since what kept it from being read keeps it from being written, and
    // its trouble has been told.
    void LeaveAlone() { cache_ = nullptr; }

private:
    bool Reads() const { return cache_ != nullptr && reading_ == TReading::Fresh && cache_->IsUsable(); }

    TLookupCache* cache_ = nullptr;
    TReading reading_ = TReading::Fresh;
    std::optional<TLookupCache::TSourceKey> bookSource_;
    QHash<QString, TLookupCache::TLibraryKey> libraries_;
};
