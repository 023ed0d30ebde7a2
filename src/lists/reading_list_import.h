#pragma once

#include "lists/imported_list.h"

#include <QByteArrayView>
#include <QString>

class QIODevice;

// Turns a reader's list into the books to search, whatever it is: ブクログ's
// export, a CSV with an ISBN or ASIN column, a web page or any text (see
// ScanIsbnText). The form is told by the content, never by a file name.
// A list larger than this, one that is no text, or one without any ISBN
// raises ReadingListRefused; a file that cannot be read raises FileError.
inline constexpr qint64 kLargestReadingList = 64 * 1024 * 1024;

// Bytes in any encoding the program detects on pages; a byte-order mark
// decides. `origin` names the input in messages.
TImportedList ImportReadingList(QByteArrayView bytes, const QString& origin);
// Text already decoded (the clipboard's, a dropped text).
TImportedList ImportReadingListText(QStringView text, const QString& origin);
// A file, by name.
TImportedList ImportReadingListFile(const QString& fileName);
// An open device read to its end (standard input).
TImportedList ImportReadingListFrom(QIODevice& device, const QString& origin);

// How a file is named in the messages: 「ファイル「books.csv」」.
QString ReadingListFileOrigin(const QString& fileName);
