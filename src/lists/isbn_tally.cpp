#include "lists/isbn_tally.h"

#include "books/isbn.h"

namespace {

// The thirteen digits of an ISBN-13's number.
QString DigitsOf(quint64 isbn13)
{
    QString digits(13, Qt::Uninitialized);
    for (qsizetype i = 12; i >= 0; --i, isbn13 /= 10)
        digits[i] = QChar(u'0' + int(isbn13 % 10));
    return digits;
}

} // namespace

void TIsbnTally::Take(QStringView isbnCharacters)
{
    if (!TakeIfIsbn(isbnCharacters))
        TakeEntryWithoutIsbn();
}

bool TIsbnTally::TakeIfIsbn(QStringView isbnCharacters)
{
    const std::optional<quint64> isbn13 = ValidIsbn13Number(isbnCharacters);
    if (!isbn13)
        return false;
    if (seen_.Insert(*isbn13))
        result_.isbns.append(DigitsOf(*isbn13));
    else
        ++result_.duplicates;
    return true;
}

TImportedList TIsbnTally::Result(TListForm form) const
{
    TImportedList list = result_;
    list.form = form;
    return list;
}
