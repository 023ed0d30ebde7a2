/*
 * Holds one search's use of the lookup cache. Reading() packs what a read thread needs, the static
 * Take functions split the cache's answers into records to show and keys to ask, and the Remember
 * functions pass new answers to the cache until Flush. A null cache_ turns every write and Flush
 * into nothing; LeaveAlone sets it so.
 */
#include "search/cache_session.h"

#include "books/isbn.h"
#include "util/error.h"

#include <QSet>

namespace {

// The search key a delivered record belongs to, as the table matches it.
std::optional<QString> SearchKeyOf(const QString& isbn)
{
    // An ISBN that cannot be normalised, or that gives an empty key, yields no key, and its record
    // is not remembered.
    try {
        const QString key = SearchKeyOfIsbn(NormalizeIsbn(isbn));
        return key.isEmpty() ? std::nullopt : std::optional(key);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

} // namespace

TCacheSession::TCacheSession(TLookupCache* cache, TReading reading) : cache_(cache), reading_(reading) {}

std::optional<TCacheReading> TCacheSession::Reading(const QStringList& libraryNames) const
{
    if (!Reads())
        return std::nullopt;
    // Only libraries both named in libraryNames and added with AddLibrary are read, in the order
    // of libraryNames.
    TCacheReading reading{cache_->Path(), cache_->GetClock(), cache_->BusyTimeoutMs(), bookSource_, {}};
    for (const QString& name : libraryNames) {
        if (const auto asked = libraries_.constFind(name); asked != libraries_.cend())
            reading.libraries.emplace_back(name, *asked);
    }
    return reading;
}

QStringList TCacheSession::DistinctKeys(const QStringList& keys)
{
    QStringList distinct;
    QSet<QString> seen;
    seen.reserve(keys.size());
    for (const QString& key : keys) {
        if (!key.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            distinct.append(key);
        }
    }
    return distinct;
}

TBooksFromCache TCacheSession::TakeBooks(const QStringList& keys,
                                         const QHash<QString, TLookupCache::TBookEntry>& known)
{
    TBooksFromCache taken;
    QHash<QString, qsizetype> placed; // key -> its record in `fresh`
    for (const QString& key : keys) {
        const auto entry = known.constFind(key);
        if (entry == known.cend()) {
            // An unknown key goes to toAsk on each of its appearances.
            taken.toAsk.append(key);
            continue;
        }
        // A repeated key adds to the count of its first record instead of giving a second copy.
        if (const auto at = placed.constFind(key); at != placed.cend()) {
            ++taken.repeats[*at];
            continue;
        }
        placed.insert(key, taken.fresh.size());
        TBookData book = entry->book;
        // The record carries the time the cache fetched it.
        book.BookDataFetched = entry->fetched;
        taken.fresh.append(book);
        taken.repeats.append(1);
    }
    return taken;
}

THoldingsFromCache TCacheSession::TakeHoldings(const QStringList& keys,
                                               const QHash<QString, TLookupCache::THoldingEntry>& known)
{
    THoldingsFromCache taken;
    for (const QString& key : keys) {
        const auto entry = known.constFind(key);
        // Unlike books, holdings are not merged: each occurrence of a fresh key gives its own
        // pair.
        if (entry == known.cend()) {
            taken.toAsk.append(key);
            continue;
        }
        TLibraryAnswer answer = entry->answer;
        answer.Fetched = entry->fetched;
        taken.fresh.append({key, answer});
    }
    return taken;
}

void TCacheSession::RememberBooks(const QList<TBookData>& books)
{
    // Nothing is kept without a cache or a book source to file it under.
    if (cache_ == nullptr || !bookSource_)
        return;
    for (const TBookData& book : books) {
        if (const std::optional<QString> key = SearchKeyOf(book.Isbn))
            cache_->PutBook(*bookSource_, *key, book);
    }
}

void TCacheSession::RememberHolding(const QString& library, const QString& isbn, const TLibraryAnswer& answer)
{
    const auto asked = libraries_.constFind(library);
    // A library not added to this session, or an empty ISBN, is not kept.
    if (cache_ == nullptr || asked == libraries_.cend() || isbn.isEmpty())
        return;
    cache_->PutHolding(*asked, isbn, answer);
}

QString TCacheSession::Flush()
{
    // Without a cache there is nothing to write and no problem to tell.
    if (cache_ == nullptr)
        return QString();
    cache_->Flush();
    return cache_->TakeProblem();
}
