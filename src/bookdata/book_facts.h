#pragma once

#include "results/book_data.h"

#include <QString>
#include <QStringList>

// What a keyless source tells about one book, already in the forms the book
// columns show: the title as given, the list price in yen as digits, the
// publication date as YYYY-MM-DD, YYYY-MM or YYYY, and the address of the
// record it came from. An empty text means the source did not say.
struct TBookFacts
{
    QString Title;
    QString Amount;
    QString PublicationDate;
    QString DetailPageUrl;
    // As TBookData has them beside the columns: the author and the publisher
    // as the source writes them, the volume (also joined to the title), the
    // edition, the series, and the cover's address with its source.
    QString Author = {};
    QString Publisher = {};
    QString Volume = {};
    QString Edition = {};
    QString Series = {};
    QString CoverUrl = {};
    QString CoverSource = {};
    // Books the publisher names as related (openBD's member publishers), as
    // ISBN-13: other editions among them, once NDL confirms the work. Not
    // shown and not kept with the book's data.
    QStringList RelatedIsbns = {};

    bool IsEmpty() const;
    bool HasPrice() const { return !Amount.isEmpty(); }

    // Takes the other's value for every field that is still empty; what is
    // already known is never replaced. The cover goes with its source.
    void FillMissingFrom(const TBookFacts& other);

    // A record for the results table, for the rows of that search key. No
    // keyless source has a sales rank.
    TBookData ToBookData(const QString& isbn) const;

    friend bool operator==(const TBookFacts&, const TBookFacts&) = default;
};
