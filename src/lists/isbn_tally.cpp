#include "lists/isbn_tally.h"

#include "books/isbn.h"

void TIsbnTally::Take(QStringView isbnCharacters)
{
    const QString isbn13 = ValidIsbn13(isbnCharacters);
    if (isbn13.isEmpty()) {
        TakeEntryWithoutIsbn();
        return;
    }
    if (seen_.contains(isbn13)) {
        ++result_.duplicates;
        return;
    }
    seen_.insert(isbn13);
    result_.isbns.append(isbn13);
}

TImportedList TIsbnTally::Result(TListForm form) const
{
    TImportedList list = result_;
    list.form = form;
    return list;
}
