#pragma once

#include "lists/list_form.h"

#include <QStringList>

// What a reading list gave: its books as ISBN-13s without hyphens, in the
// order they first appear, and the counts the reader is told.
struct TImportedList
{
    QStringList isbns;
    // Entries naming a book already taken (an ISBN-10 and the ISBN-13 of
    // one book are the same book).
    qsizetype duplicates = 0;
    // Rows and links that name no book with an ISBN: a bookseller's B0…
    // item, a number whose check digit is wrong, an empty ISBN column.
    qsizetype withoutIsbn = 0;
    TListForm form = TListForm::Text;
};

// 「ブクログのCSVから 312 冊を読み込みました（重複 4、ISBNのない項目 7）」
QString ImportSummary(const TImportedList& list);

// Adds a second list to the first, as if read after it: its books that the
// first already has count as duplicates. The first list's form stays.
void AppendImportedList(TImportedList& into, const TImportedList& more);
