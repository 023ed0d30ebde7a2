#pragma once

#include "bookdata/book_facts.h"

#include <QString>
#include <QStringList>

#include <optional>

class THttpClient;

// The name under which NDL Search's failures reach the user.
inline const QString kNdlSourceName = QStringLiteral("国立国会図書館サーチ");

// The address of NDL Search's cover image of a book it holds:
// <base>/thumbnail/<ISBN-13>.jpg; empty for what is no ISBN.
QString NdlCoverUrl(const QString& baseUrl, const QString& isbn);

// The facts NDL gave for the ISBN with NDL's cover, credited to NDL.
TBookFacts WithNdlCover(TBookFacts facts, const QString& baseUrl, const QString& isbn);

// Looks one ISBN (10 or 13 digits) up in the National Diet Library's own
// catalogue through NDL Search's OpenSearch interface (base URL
// scheme://host[:port]): the facts of its record with NDL's cover, or
// nothing when it has none. A failed request raises HttpError, an unreadable answer XmlError.
std::optional<TBookFacts> LookupNdl(const QString& isbn, THttpClient& client, const QString& baseUrl);

// Several books in one SRU query: at most this many ISBNs...
inline constexpr qsizetype kNdlBatchMaxIsbns = 20;
// ...and every URL of it shorter than this, in bytes, which servers and
// proxies commonly accept.
inline constexpr qsizetype kNdlMaxUrlLength = 2000;

// The CQL query for these ISBNs in the NDL's own catalogue:
// dpid="iss-ndl-opac" AND (isbn="A" OR isbn="B" OR ...). Only the ISBN
// characters of each ISBN are kept, so the query says nothing else.
QString NdlBatchQuery(const QStringList& isbns);

// The SRU searchRetrieve URL of the page starting at `startRecord` (from 1)
// of that query: records in the dcndl schema as XML, bibliographic records
// only, up to twice as many records a page as ISBNs asked.
QString NdlSruUrl(const QString& baseUrl, const QStringList& isbns, qint64 startRecord);

// How many of the first ISBNs of `isbns` one batch asks for: at most
// kNdlBatchMaxIsbns, as many as keep every page's URL under
// kNdlMaxUrlLength, and at least one of a list that holds one.
qsizetype NdlBatchSize(const QString& baseUrl, const QStringList& isbns);
