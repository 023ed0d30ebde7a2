#include "results/row_text.h"

#include "books/isbn.h"
#include "util/error.h"
#include "util/text_trim.h"

namespace {

bool IsIsbnCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'x' || u == u'X';
}

// What a reader may type for the ISBN of a row: the characters as entered,
// and both standard forms where the row has an ISBN.
QString IsbnFormsOf(const QString& isbn)
{
    const QString entered = NormalizeIsbn(isbn).toUpper();
    const QString isbn13 = Isbn13Form(entered);
    if (isbn13.isEmpty())
        return entered;
    QString isbn10;
    try {
        isbn10 = Isbn13ToIsbn10(isbn13);
    } catch (const ConversionError&) {
        // An ISBN-13 form holds digits only.
    }
    // Apart by a character no query holds, so that no match spans two forms.
    return entered + u'\n' + isbn13 + u'\n' + isbn10;
}

} // namespace

TRowText RowTextOf(const TBookData& book)
{
    return {(TrimBlanks(book.Title) + u'\n' + TrimBlanks(book.Author)).toCaseFolded(), IsbnFormsOf(book.Isbn)};
}

TRowTextQuery::TRowTextQuery(const QString& typed) : words_(TrimBlanks(typed).toCaseFolded())
{
    QString isbn;
    for (const QChar c : words_) {
        if (IsIsbnCharacter(c))
            isbn += c;
        else if (c != u'-' && c != u' ' && c != QChar(0x3000))
            return;
    }
    isbn_ = isbn.toUpper();
}

bool TRowTextQuery::Matches(const TRowText& row) const
{
    if (words_.isEmpty())
        return true;
    return row.Words.contains(words_) || (!isbn_.isEmpty() && row.Isbns.contains(isbn_));
}
