#pragma once

#include "lists/imported_list.h"
#include "lists/number_set.h"

#include <QString>
#include <QStringView>

// Gathers the books of a list as they are met: each book once, under its
// ISBN-13, with the count of repeats and of entries that carry no ISBN.
class TIsbnTally final
{
public:
    // A text of ISBN characters that IsValidIsbn accepts; anything else is
    // an entry without an ISBN.
    void Take(QStringView isbnCharacters);
    // Takes the book when the characters are an ISBN; false, and nothing
    // counted, when they are not.
    bool TakeIfIsbn(QStringView isbnCharacters);
    void TakeEntryWithoutIsbn() { ++result_.withoutIsbn; }

    TImportedList Result(TListForm form) const;

private:
    TImportedList result_;
    // Each book by its ISBN-13 as a number.
    TNumberSet seen_;
};
