#pragma once

#include <QString>

class TEndpoints;
struct TBookData;

// Where a book's cover is fetched from, and whose it is (kCoverFromOpenBd,
// kCoverFromNdl): the credit line under the picture names the source, as
// each service asks of those who show its covers (CoverCreditLine).
struct TCoverAddress
{
    QString url;
    QString source;

    bool IsEmpty() const { return url.isEmpty(); }
    friend bool operator==(const TCoverAddress&, const TCoverAddress&) = default;
};

// The cover of a row's book: the one its book data names (openBD's cover,
// or NDL's thumbnail for a book NDL described); otherwise NDL Search's
// thumbnail of its ISBN-13, which NDL answers with 404 when it has none;
// nothing for a key that is no ISBN. The one place that decides which cover
// a row shows.
TCoverAddress CoverAddressOf(const TBookData& book, const TEndpoints& endpoints);
