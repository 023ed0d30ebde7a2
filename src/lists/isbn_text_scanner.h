#pragma once

#include <QStringView>

class TIsbnTally;

// Finds the books of a free text or web page in the order they are written,
// reading full-width characters as their ASCII forms (see FoldedCharacter)
// and %XX escapes in links as what they stand for, and hands each to the
// tally:
// - every ISBN-13 (978/979) and ISBN-10 whose check character is right,
//   written without separators, hyphenated as ISBNs are (the check
//   character a group of its own, or 978/979 split off), or with any
//   grouping after 「ISBN」, 「ISBN:」, 「ISBN-13:」 ...;
// - the item of every link of a known bookseller or catalogue that names
//   one (/dp/X, calil.jp/book/X, ...): a code there that is no ISBN (a B0…
//   item) is an entry without an ISBN, and so is a labelled number whose
//   check character is wrong. A bare number that is no ISBN (a telephone
//   number, an order number) is no entry at all.
void ScanIsbnText(QStringView text, TIsbnTally& tally);
