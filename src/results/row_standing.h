#pragma once

#include "results/book_data.h"

struct TBookEditions;

#include <QString>
#include <QStringList>

// Where a book can be had, counted over the libraries of a search: what the
// summary column shows and sorts by and what the row filter asks. Small and
// plain, so that the results table keeps one per row, brought up to date as
// each answer arrives, and a filter over tens of thousands of rows reads
// nothing else.
struct TRowStanding
{
    // BestRank of a row that no library holds.
    static constexpr quint8 kNoneHeld = 0xFF;

    // The best lending status among the libraries that hold the book: its
    // place in LendingStatusOrder(), a status outside that order after all
    // of them; kNoneHeld when none holds it.
    quint8 BestRank = kNoneHeld;
    // How many libraries report that best status, word for word.
    quint16 WithBest = 0;
    quint16 Holding = 0;
    // Libraries that could not be asked.
    quint16 Failed = 0;
    // Libraries that have not answered (yet).
    quint16 Pending = 0;
    // Libraries asked in all.
    quint16 Libraries = 0;

    bool IsHeld() const { return Holding > 0; }
    bool IsAvailableNow() const { return BestRank == 0; }
    // Every library answered and none holds it; without libraries nothing
    // can be said.
    bool IsHeldNowhere() const { return Libraries > 0 && Holding == 0 && Failed == 0 && Pending == 0; }

    friend bool operator==(const TRowStanding&, const TRowStanding&) = default;
};

// Counts a library's first answer into the standing of its row as
// StandingOf would, without going over the other libraries: what a search
// does tens of thousands of times. False where only StandingOf can tell (a
// status outside the order that ties the best, whose words decide).
bool TakeFirstAnswer(TRowStanding& standing, const TLibraryAnswer& answer);

// The status a library's answer counts with when it holds the book: the
// lending status it reported, 蔵書あり for a catalogue that only says it
// holds it; empty when the answer does not hold it.
QString HoldingStatusOf(const TLibraryAnswer& answer);

// The standing of a book over these libraries (their answers by name). With
// what is known of its other editions, a library where an edition does
// better than the book counts with that edition's answer.
TRowStanding StandingOf(const TBookData& book, const QStringList& libraries,
                        const TBookEditions* editions = nullptr);

// The summary column's text: the best status and the libraries that report
// it, in the order given (「貸出可: 三鷹市立図書館、福生市立図書館」); while none
// holds the book, empty as long as an answer is missing, then 「エラー」 when
// a library could not be asked, else 「蔵書なし」. A library that counts with
// another edition's answer is marked 「三鷹市立図書館(他の版)」.
QString AvailabilityText(const TBookData& book, const QStringList& libraries,
                         const TBookEditions* editions = nullptr);

// The summary column's order: held before everything else, by best status,
// then by how many libraries report it (more first); then 蔵書なし, エラー,
// and rows still waiting for answers. A strict weak ordering.
bool CompareByAvailability(const TRowStanding& x, const TRowStanding& y);
// The same order as one number per row, smaller first: rows of equal keys
// compare equal.
quint32 AvailabilitySortKey(const TRowStanding& standing);
