#pragma once

#include "bookdata/book_facts.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// What one batch query to NDL Search's SRU interface told.
struct TNdlBatchOutcome
{
    // The facts of every book asked that a record carries, with NDL's
    // cover, by the ISBN as asked; a book missing here has no record (when
    // not refused).
    QHash<QString, TBookFacts> found;
    // NDL did not take the query: it answered a diagnostic other than "no
    // hit", or something that is no SRU answer. The books not found are
    // then still to be asked otherwise.
    bool refused = false;
    // What NDL said instead: its diagnostic, or why the answer was not read.
    QString refusal;
};

// Fetches the body of an answer to a GET of this URL; raises HttpError when
// the request fails. The caller keeps the service's pace.
using TNdlFetch = std::function<QString(const QString& url)>;

// The most pages one batch follows: a search whose records go on beyond
// them is not about the books asked.
inline constexpr int kNdlBatchMaxPages = 10;

// Asks NDL Search (base URL scheme://host[:port]) for these ISBNs (see
// NdlBatchSize for how many fit) in one query and matches the records to the
// books by their ISBNs, never by their order: the first record that carries
// a book's ISBN (compared as ISBN-13) describes it. While the records
// received stay fewer than the search found and some book is still without
// a record, the next page is asked, up to kNdlBatchMaxPages. HttpError from
// `fetch` passes through.
TNdlBatchOutcome LookupNdlBatch(const QStringList& isbns, const QString& baseUrl, const TNdlFetch& fetch);
