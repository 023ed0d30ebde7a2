#pragma once

#include "lists/imported_list.h"

#include <QSet>
#include <QString>

// Gathers the books of a list as they are met: each book once, under its
// ISBN-13, with the count of repeats and of entries that carry no ISBN.
class TIsbnTally final
{
public:
    // A text of ISBN characters that IsValidIsbn accepts; anything else is
    // an entry without an ISBN.
    void Take(QStringView isbnCharacters);
    void TakeEntryWithoutIsbn() { ++result_.withoutIsbn; }

    TImportedList Result(TListForm form) const;

private:
    TImportedList result_;
    QSet<QString> seen_;
};
