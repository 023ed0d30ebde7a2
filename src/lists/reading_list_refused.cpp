/*
 * Builds the reader's message for a refused list from the reason and the origin's name, and keeps
 * the reason for callers to test.
 */
#include "lists/reading_list_refused.h"

namespace {

QString MessageOf(ReadingListRefused::TReason reason, const QString& origin, qsizetype entriesWithoutIsbn)
{
    switch (reason) {
    case ReadingListRefused::TReason::TooLarge:
        return QStringLiteral("%1は 64 MiB を超えるため読み込みません。").arg(origin);
    case ReadingListRefused::TReason::NotText:
        return QStringLiteral("%1は文字で書かれたものではないため読み込みません。").arg(origin);
    case ReadingListRefused::TReason::NoIsbn:
        break;
    }
    // Only NoIsbn gets here; the count is shown just when there was an entry without an ISBN, so 3
    // gives （ISBNのない項目 3）.
    if (entriesWithoutIsbn > 0)
        return QStringLiteral("%1にISBNが見つかりませんでした（ISBNのない項目 %2）。").arg(origin).arg(entriesWithoutIsbn);
    return QStringLiteral("%1にISBNが見つかりませんでした。").arg(origin);
}

} // namespace

ReadingListRefused::ReadingListRefused(TReason reason, const QString& origin, qsizetype entriesWithoutIsbn)
    : QuillmoorError(MessageOf(reason, origin, entriesWithoutIsbn)), reason_(reason)
{
}
