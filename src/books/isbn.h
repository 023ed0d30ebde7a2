#pragma once

#include <QString>

#include <optional>

// Keeps only the characters 0-9, x and X of a text, in their order and case.
QString NormalizeIsbn(const QString& text);

// The ISBN-10 form of a normalised ISBN of 13 or more characters: characters
// 4 to 12 followed by their check character (0-9 or X). Shorter texts come
// back unchanged. An x or X among characters 4 to 12 raises ConversionError.
QString Isbn13ToIsbn10(const QString& isbn);

// The ISBN-13 form of a normalised ISBN-10 (10 characters): "978", its
// first nine digits and the EAN check digit. Other lengths come back
// unchanged. An x or X among the first nine characters raises
// ConversionError.
QString Isbn10ToIsbn13(const QString& isbn);

// The ISBN-13 form of any ISBN as a source writes it ("4-00-310101-4",
// "978-4-00-310101-8", "400310101x"), for telling whether two texts name the
// same book: empty for a text that is neither 10 nor 13 ISBN characters, or
// that an ISBN-10 cannot be with. Never raises.
QString Isbn13Form(const QString& text);

// Whether ISBN characters (as NormalizeIsbn leaves them) are an ISBN whose
// check character is right: nine digits and their check character (0-9, x or
// X), or thirteen digits beginning with 978 or 979 and ending in their EAN
// check digit. A code that merely looks like one (a bookseller's B0… item,
// a mistyped digit) is not.
bool IsValidIsbn(QStringView isbn);

// The ISBN-13 of a valid ISBN (see IsValidIsbn), without hyphens; empty for
// anything else.
QString ValidIsbn13(QStringView isbn);
// The same as a number (its thirteen digits never begin with 0), for lists
// of many books that must be told apart quickly; nothing for an invalid one.
std::optional<quint64> ValidIsbn13Number(QStringView isbn);

// The key by which a search asks for a normalised ISBN and finds its row:
// the ISBN-10 form, as Isbn13ToIsbn10 makes it, except that a 979 ISBN of
// 13 digits keeps them all. It has no ISBN-10, and the ISBN-10 rule applied
// to its middle digits names another book. Raises as Isbn13ToIsbn10.
QString SearchKeyOfIsbn(const QString& normalized);
