#pragma once

#include "results/book_data.h"
#include "results/library_answer.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// What one library said of one other edition of a book.
struct TEditionAnswer
{
    QString Isbn13;
    TLibraryAnswer Answer;

    friend bool operator==(const TEditionAnswer&, const TEditionAnswer&) = default;
};

// What a search learnt of a book's other editions (the 文庫 of a 単行本,
// the 新装版): the editions, newest first, as records of their own (ISBN-13,
// title, series, edition, publisher, date), and what each library asked for
// them said.
struct TBookEditions
{
    std::vector<TBookData> Editions;
    // By library: one answer per edition asked there.
    QHash<QString, std::vector<TEditionAnswer>> Answers;

    // The edition of this ISBN-13, or null.
    const TBookData* Edition(const QString& isbn13) const;
    // Takes a library's answer for one edition, replacing an earlier one.
    void Take(const QString& library, const QString& isbn13, const TLibraryAnswer& answer);
    // The edition answer at `library` a reader would go for instead of the
    // book's own answer there (`own`, none while it is missing): the best
    // status among the editions that are held, when it ranks above the
    // book's own (any held edition beats 蔵書なし and a failure). Null when
    // the book itself does as well.
    const TEditionAnswer* BetterAt(const QString& library, const std::optional<TLibraryAnswer>& own) const;
};

// Whether another edition might do better at a library than the book's own
// answer there: the book is not held, or held with a status other than
// 貸出可. A catalogue that only says it holds the book has nothing better
// to offer, and a failure tells nothing.
bool EditionMayDoBetter(const TLibraryAnswer& own);

// How a cell shows the better edition beside the book's own answer:
// 「他の版 貸出可」.
QString OtherEditionCellText(const TEditionAnswer& better);
// The same for the export's column: the status and the ISBN-13
// (「貸出可 9784101010014」).
QString OtherEditionCsvField(const TEditionAnswer& better);
// How a reader tells an edition apart: its series or publisher, its year and
// its ISBN (「新潮文庫 2012 ISBN 9784101010014」).
QString EditionLabel(const TBookData& edition);
