#pragma once

#include <QString>

class TEndpoints;
struct TBookData;

// Who serves a cover image. The credit line under the picture names it, as
// each service asks of those who show its covers.
enum class TCoverSource : quint8 { None, Ndl, OpenBd };

// Where a book's cover is fetched from, and whose it is.
struct TCoverAddress
{
    QString url;
    TCoverSource source = TCoverSource::None;

    bool IsEmpty() const { return url.isEmpty(); }
    friend bool operator==(const TCoverAddress&, const TCoverAddress&) = default;
};

// The cover of a row's book: NDL Search's thumbnail of its ISBN-13,
// <NDL base URL>/thumbnail/<ISBN-13>.jpg, for any key that is an ISBN;
// nothing for one that is not. The one place that decides which cover a row
// shows.
TCoverAddress CoverAddressOf(const TBookData& book, const TEndpoints& endpoints);

// The credit line for a cover of that source: 「書影: 国立国会図書館サーチ」,
// 「書影: openBD」; empty for None.
QString CoverCreditOf(TCoverSource source);
