/*
 * Prepares each row's text for the filter and matches typed text against it. IsbnFormsOf
 * normalizes an ISBN and, for 13 digits or 10 characters led by nine digits, appends its ISBN-13
 * form and, for a 978 prefix, its ISBN-10 form, with newlines between the forms. TRowTextQuery
 * case-folds the typed text once. When that text holds only ISBN characters, hyphens and blanks,
 * the query also keeps those characters, upper-cased, to look for among the forms.
 */
#include "results/row_text.h"

#include "books/isbn.h"
#include "util/text_trim.h"

#include <algorithm>

namespace {

bool IsIsbnCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'x' || u == u'X';
}

char16_t Isbn13Check(const char16_t* digits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 == 0 ? 1 : 3) * (digits[i] - u'0');
    // Example: 978410101013 weighs 1,3,1,3… to a sum of 63, giving (10 - 3) % 10 = 7, so
    // 9784101010137.
    return char16_t(u'0' + (10 - sum % 10) % 10);
}

char16_t Isbn10Check(const char16_t* digits)
{
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * (digits[i] - u'0');
    // A remainder giving 10 is written as X.
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? u'X' : char16_t(u'0' + check);
}

bool AreDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString IsbnFormsOf(const QString& isbn)
{
    QString entered = NormalizeIsbn(isbn);
    // Upper-cased so a trailing x matches the upper-cased ISBN characters of a query.
    if (entered.contains(u'x'))
        entered = entered.toUpper();
    char16_t isbn13[13];
    if (entered.size() == 13 && AreDigits(entered)) {
        std::copy_n(entered.utf16(), 13, isbn13);
    } else if (entered.size() == 10 && AreDigits(QStringView(entered).first(9))) {
        std::copy_n(u"978", 3, isbn13);
        std::copy_n(entered.utf16(), 9, isbn13 + 3);
        isbn13[12] = Isbn13Check(isbn13);
    } else {
        return entered;
    }
    // Apart by a character no query holds, so that no match spans two forms.
    QString forms;
    forms.reserve(entered.size() + 2 + 13 + 10);
    forms.append(entered).append(u'\n').append(QStringView(isbn13, 13));
    // A 979 ISBN has no ISBN-10, so its forms end with the ISBN-13.
    if (QStringView(isbn13, 3) == u"978") {
        char16_t isbn10[10];
        std::copy_n(isbn13 + 3, 9, isbn10);
        isbn10[9] = Isbn10Check(isbn10);
        // An ISBN-10 as entered is there already: every row of a long list
        // keeps these.
        if (QStringView(isbn10, 10) != entered)
            forms.append(u'\n').append(QStringView(isbn10, 10));
    }
    forms.squeeze();
    return forms;
}

TRowText RowTextOf(const TBookData& book) { return {RowWordsOf(book), IsbnFormsOf(book.Isbn)}; }

QString RowWordsOf(const TBookData& book)
{
    if (book.Title.isEmpty() && book.Author.isEmpty())
        return QString();
    QString words = (TrimBlanks(book.Title) + u'\n' + TrimBlanks(book.Author)).toCaseFolded();
    // Kept for every row of a long list: no spare room.
    words.squeeze();
    return words;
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
    // 「978-4-10」 becomes 978410 in isbn_, which is found inside a single form because of the
    // newlines between them.
    return row.Words.contains(words_) || (!isbn_.isEmpty() && row.Isbns.contains(isbn_));
}
