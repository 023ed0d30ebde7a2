#include "lists/reading_list_import.h"

#include "lists/csv_lists.h"
#include "lists/isbn_tally.h"
#include "lists/isbn_text_scanner.h"
#include "lists/list_content.h"
#include "lists/reading_list_refused.h"
#include "util/string_utility.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace {

using TReason = ReadingListRefused::TReason;

// A CSV form shows in its first line; nothing when the text has none.
std::optional<TImportedList> ReadCsvForm(QStringView text)
{
    TIsbnTally tally;
    TCsvRecords records(text);
    TCsvRecord first;
    records.Next(first);
    if (IsBooklogRecord(first)) {
        ReadBooklogExport(first, records, tally);
        return tally.Result(TListForm::BooklogCsv);
    }
    if (const QList<qsizetype> columns = BookColumnsOfHeader(first); !columns.isEmpty()) {
        ReadHeaderCsv(columns, records, tally);
        return tally.Result(TListForm::HeaderCsv);
    }
    return std::nullopt;
}

TImportedList ReadAnyForm(QStringView text)
{
    // A first line that only looked like a CSV's (a page's script naming
    // an "isbn" field) gives no book; the text is read as text then.
    const std::optional<TImportedList> csv = ReadCsvForm(text);
    if (csv && !csv->isbns.isEmpty())
        return *csv;
    TIsbnTally tally;
    ScanIsbnText(text, tally);
    TImportedList scanned = tally.Result(LooksLikeHtml(text) ? TListForm::Html : TListForm::Text);
    // A CSV without any book keeps its own count of rows without an ISBN.
    return scanned.isbns.isEmpty() && csv ? *csv : scanned;
}

QByteArray ReadAll(QIODevice& device, const QString& origin, const QString& fileName)
{
    // One byte past the limit tells a list that is too large, also a device
    // that never ends.
    QByteArray bytes;
    while (bytes.size() <= kLargestReadingList) {
        const QByteArray chunk = device.read(kLargestReadingList + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device); file != nullptr && file->error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read %1. %2").arg(fileName, file->errorString()),
                        FileError::TAction::Read, fileName, file->errorString(), errno);
    if (bytes.size() > kLargestReadingList)
        throw ReadingListRefused(TReason::TooLarge, origin);
    return bytes;
}

} // namespace

QString ReadingListFileOrigin(const QString& fileName)
{
    return QStringLiteral("ファイル「%1」").arg(QFileInfo(fileName).fileName());
}

TImportedList ImportReadingList(QByteArrayView bytes, const QString& origin)
{
    if (bytes.size() > kLargestReadingList)
        throw ReadingListRefused(TReason::TooLarge, origin);
    return ImportReadingListText(TStringUtility::ToUnicodeDetect(bytes), origin);
}

TImportedList ImportReadingListText(QStringView text, const QString& origin)
{
    if (text.size() > kLargestReadingList)
        throw ReadingListRefused(TReason::TooLarge, origin);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    if (!LooksLikeText(text))
        throw ReadingListRefused(TReason::NotText, origin);
    TImportedList list = ReadAnyForm(text);
    if (list.isbns.isEmpty())
        throw ReadingListRefused(TReason::NoIsbn, origin, list.withoutIsbn);
    return list;
}

TImportedList ImportReadingListFile(const QString& fileName)
{
    const QString origin = ReadingListFileOrigin(fileName);
    const QFileInfo info(fileName);
    // Refused before a byte of it is read.
    if (info.isFile() && info.size() > kLargestReadingList)
        throw ReadingListRefused(TReason::TooLarge, origin);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const int errorNumber = info.isDir() ? EISDIR : errno;
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
                        FileError::TAction::Open, fileName, file.errorString(), errorNumber);
    }
    return ImportReadingList(ReadAll(file, origin, fileName), origin);
}

TImportedList ImportReadingListFrom(QIODevice& device, const QString& origin)
{
    return ImportReadingList(ReadAll(device, origin, origin), origin);
}
