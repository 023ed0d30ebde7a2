#pragma once

#include "results/book_data.h"

#include <QString>

// What the text filter looks through in a row, prepared once when the row's
// ISBN or book data arrives, so that a keystroke folds only what was typed:
// title and author case-folded, and the ISBN as its characters alone in
// every form a reader may type it (as entered, ISBN-13, ISBN-10).
struct TRowText
{
    QString Words;
    QString Isbns;

    friend bool operator==(const TRowText&, const TRowText&) = default;
};

TRowText RowTextOf(const TBookData& book);
// What a reader may type for the ISBN of a row: the characters as entered,
// and both standard forms where the row has an ISBN, computed digit by
// digit: a long list needs them for every row once the text filter is used.
QString IsbnFormsOf(const QString& isbn);
// The words alone, for a row whose book data arrived (its ISBN stays).
QString RowWordsOf(const TBookData& book);

// A text typed into the filter, prepared for matching many rows. Case does
// not count; blanks around it neither. Hyphens and blanks inside a text of
// ISBN characters do not count against the ISBNs (「978-4-10」 finds
// 9784101010137).
class TRowTextQuery final
{
public:
    explicit TRowTextQuery(const QString& typed);

    // Nothing typed: every row matches.
    bool IsEmpty() const { return words_.isEmpty(); }
    bool Matches(const TRowText& row) const;

private:
    QString words_;
    // Empty unless what was typed can be part of an ISBN.
    QString isbn_;
};
