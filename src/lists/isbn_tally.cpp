#include "lists/isbn_tally.h"

#include "books/isbn.h"

namespace {

// The ISBN-13 of valid ISBN characters, `number` being its value: the
// characters themselves, or 978, the nine digits of the ISBN-10 and the
// last digit of the number.
QString Isbn13Text(QStringView characters, quint64 number)
{
    if (characters.size() == 13)
        return characters.toString();
    QString text(13, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    out[0] = u'9';
    out[1] = u'7';
    out[2] = u'8';
    for (qsizetype i = 0; i < 9; ++i)
        out[3 + i] = characters[i].unicode();
    out[12] = char16_t(u'0' + number % 10);
    return text;
}

// An ISBN-13 in 32 bits: its check digit follows from the rest, and the
// rest of a 978 or 979 ISBN lies within 2·10⁹ of 978 000000000; never 0.
quint32 CompactKey(quint64 isbn13)
{
    return quint32((isbn13 - 9780000000000ull) / 10 + 1);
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
    if (seen_.Insert(CompactKey(*isbn13)))
        result_.isbns.append(Isbn13Text(isbnCharacters, *isbn13));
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
