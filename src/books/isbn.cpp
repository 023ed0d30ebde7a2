/*
 * Converts and checks ISBNs in their 10- and 13-character forms. Isbn13ToIsbn10 and Isbn10ToIsbn13
 * compute a fresh check character, while Isbn10Number and Isbn13Number first verify the given one
 * and yield the ISBN-13 as a number for ValidIsbn13Number, IsValidIsbn and ValidIsbn13.
 * SearchKeyOfIsbn picks the ISBN-10 form, or all 13 digits of a 979 ISBN.
 */
#include "books/isbn.h"

#include "util/error.h"
#include "util/integer_text.h"

#include <algorithm>

QString NormalizeIsbn(const QString& text)
{
    const auto kept = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || u == u'x' || u == u'X';
    };
    // Most lines of a list are an ISBN as it stands: shared, not copied.
    if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), kept))
        return text;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (kept(c))
            result += c;
    }
    return result;
}

QString Isbn13ToIsbn10(const QString& isbn)
{
    if (isbn.size() < 13)
        return isbn;
    // Characters 4 to 12 are the nine ISBN-10 digits: 978-4-00-310101-8 gives 400310101.
    const QString body = isbn.mid(3, 9);
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        // Each character goes through the integer conversion, so a stray x or
        // X raises its error here.
        sum += (10 - i) * StrToInt(QStringView(body).mid(i, 1));
    }
    // Weights 10 down to 2 give 73 for 400310101, and 11 - 73 % 11 = 4, so 4003101014. A remainder
    // of 0 gives 11, written 0; a remainder of 1 gives 10, written X.
    const int check = 11 - sum % 11;
    QChar checkChar;
    if (check == 10)
        checkChar = u'X';
    else if (check == 11)
        checkChar = u'0';
    else
        checkChar = QChar(u'0' + check);
    return body + checkChar;
}

QString Isbn10ToIsbn13(const QString& isbn)
{
    if (isbn.size() != 10)
        return isbn;
    const QString body = QStringLiteral("978") + isbn.left(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 == 0 ? 1 : 3) * StrToInt(QStringView(body).mid(i, 1));
    // For 978400310101 the weights 1, 3, 1, … sum to 62, so the check digit is (10 - 2) % 10 = 8;
    // the outer % 10 turns a sum ending in 0 into digit 0.
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

QString Isbn13Form(const QString& text)
{
    const QString isbn = NormalizeIsbn(text).toUpper();
    if (isbn.size() == 13)
        return isbn.contains(u'X') ? QString() : isbn;
    if (isbn.size() != 10)
        return QString();
    // ConversionError from an x or X within the first nine characters becomes an empty result, so
    // this function never raises.
    try {
        return Isbn10ToIsbn13(isbn);
    } catch (const ConversionError&) {
        return QString();
    }
}

namespace {

bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

int DigitValue(QChar c) { return c.unicode() - u'0'; }

// The ISBN-13 number of nine digits and their check character.
std::optional<quint64> Isbn10Number(QStringView isbn)
{
    int sum = 0;
    // The EAN sum of 978 and the nine digits, which stand from position 4 on.
    int eanSum = 9 + 7 * 3 + 8;
    quint64 number = 978;
    for (qsizetype i = 0; i < 9; ++i) {
        if (!IsDigit(isbn[i]))
            return std::nullopt;
        const int digit = DigitValue(isbn[i]);
        sum += int(10 - i) * digit;
        eanSum += (i % 2 == 0 ? 3 : 1) * digit;
        number = number * 10 + quint64(digit);
    }
    const QChar last = isbn[9];
    const bool isTen = last == u'X' || last == u'x';
    // The ten weighted characters must sum to a multiple of 11, with X counting 10: for
    // 4003101014, 73 + 4 = 77.
    if ((!isTen && !IsDigit(last)) || (sum + (isTen ? 10 : DigitValue(last))) % 11 != 0)
        return std::nullopt;
    return number * 10 + quint64((10 - eanSum % 10) % 10);
}

std::optional<quint64> Isbn13Number(QStringView isbn)
{
    if (!isbn.startsWith(u"978") && !isbn.startsWith(u"979"))
        return std::nullopt;
    int sum = 0;
    quint64 number = 0;
    for (qsizetype i = 0; i < 13; ++i) {
        if (!IsDigit(isbn[i]))
            return std::nullopt;
        sum += (i % 2 == 0 ? 1 : 3) * DigitValue(isbn[i]);
        number = number * 10 + quint64(DigitValue(isbn[i]));
    }
    if (sum % 10 != 0)
        return std::nullopt;
    return number;
}

bool Is979Isbn13(const QString& normalized)
{
    return normalized.size() == 13 && normalized.startsWith(u"979")
           && std::all_of(normalized.cbegin(), normalized.cend(), IsDigit);
}

} // namespace

std::optional<quint64> ValidIsbn13Number(QStringView isbn)
{
    if (isbn.size() == 10)
        return Isbn10Number(isbn);
    if (isbn.size() == 13)
        return Isbn13Number(isbn);
    return std::nullopt;
}

bool IsValidIsbn(QStringView isbn)
{
    return ValidIsbn13Number(isbn).has_value();
}

QString ValidIsbn13(QStringView isbn)
{
    const std::optional<quint64> number = ValidIsbn13Number(isbn);
    return number ? QString::number(*number) : QString();
}

QString SearchKeyOfIsbn(const QString& normalized)
{
    return Is979Isbn13(normalized) ? normalized : Isbn13ToIsbn10(normalized);
}
