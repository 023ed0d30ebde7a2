#pragma once

#include "results/library_answers.h"

#include <QDateTime>
#include <QString>

// One row of results, or one record the bookseller delivered. A plain value:
// copies share nothing but texts that never change. Every field holds text
// exactly as delivered.
struct TBookData
{
    QString Isbn;
    QString Title;
    QString DetailPageUrl;
    QString PublicationDate;
    QString SalesRank;
    QString Amount;
    // Library display name -> what that library answered.
    TLibraryAnswers LibraryResults;
    // Why a keyless source could not look the book up; empty when it could.
    // The book cells it left empty show the failure marker meanwhile.
    QString BookDataFailure;
    // When the book data was fetched, for data remembered from an earlier
    // search; null for data fetched by this search.
    QDateTime BookDataFetched;

    // What the book-data source tells beyond the four columns, for a closer
    // look at a book; empty where it did not say. The volume and the series
    // as written apart from the title, the cover's address and who it comes
    // from (see cover_credit.h).
    QString Author;
    QString Publisher;
    QString Volume;
    QString Edition;
    QString Series;
    QString CoverUrl;
    QString CoverSource;

    // The ISBN reduced to its digits, x and X.
    QString GetNormalizedIsbn() const;

    friend bool operator==(const TBookData&, const TBookData&) = default;
};
