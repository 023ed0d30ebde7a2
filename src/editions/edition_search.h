#pragma once

#include "bookdata/book_facts.h"
#include "bookdata/ndl_batch_lookup.h"
#include "bookdata/ndl_sru_answer.h"

#include <QString>

#include <vector>

// Another edition of a book: the 文庫 of a 単行本, the 新装版, the 改版.
struct TEdition
{
    QString isbn13;
    // As NDL describes it: title with volume, series, edition, publisher, date.
    TBookFacts facts;

    friend bool operator==(const TEdition&, const TEdition&) = default;
};

// At most this many other editions are kept for a book, the newest first:
// a reader wants the one on the shelf, and a work reprinted for a century
// must not turn one book into a flood of requests.
inline constexpr int kMaxOtherEditions = 5;
// The related books of a publisher's that are looked up at most, in one
// query with the books' ISBNs.
inline constexpr int kMaxRelatedLookedUp = 20;
// The records one search for a work's books asks for.
inline constexpr int kEditionSearchRecords = 50;

// The CQL that asks NDL's own catalogue for the books of a work:
// title="…" AND creator="…" AND mediatype="books". Words NDL would read as
// operators are left out of the terms; empty when the book has no title or
// no creator to search by.
QString EditionQuery(const TBookFacts& book);
QString EditionSearchUrl(const QString& baseUrl, const TBookFacts& book);

// The records of that search that are other editions of the book whose own
// ISBN-13 is `isbn13`: the same work (title and creator compared as
// WorkKey does), the same volume, an ISBN of their own; one per ISBN,
// newest first, at most kMaxOtherEditions.
std::vector<TEdition> OtherEditions(const TBookFacts& book, const QString& isbn13,
                                    const std::vector<TNdlSruRecord>& records);

struct TEditionOutcome
{
    std::vector<TEdition> editions;
    // NDL did not take the query, or its answer could not be read: nothing
    // is known of the editions, which is not the same as there being none.
    bool refused = false;
    QString refusal;
};

// Asks NDL (base URL scheme://host[:port]) for the other editions of a book,
// one request, and a second when the publisher names related books (see
// TBookFacts::RelatedIsbns) that the first did not bring: those are kept
// when NDL's records of them show the same work. A book with nothing to
// search by costs none. HttpError from
// `fetch` passes through; the caller keeps NDL's pace.
TEditionOutcome FindOtherEditions(const TBookFacts& book, const QString& isbn13, const QString& baseUrl,
                                  const TNdlFetch& fetch);
