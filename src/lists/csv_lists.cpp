#include "lists/csv_lists.h"

#include "books/isbn.h"
#include "lists/isbn_tally.h"
#include "lists/scan_folding.h"

#include <algorithm>

namespace {

constexpr qsizetype kBooklogColumns = 18;
constexpr qsizetype kBooklogServiceId = 0;
constexpr qsizetype kBooklogItemCode = 1;
constexpr qsizetype kBooklogIsbn13 = 2;

bool AllDigits(QStringView text)
{
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The ISBN characters of a cell written otherwise ("ISBN978-4-10-101013-7",
// "４１０１０１０１３７"), or what the cell holds when it is no ISBN.
QString IsbnCharactersOfCell(const TCsvField& cell)
{
    QString text = cell.Text();
    for (QChar& c : text)
        c = QChar(FoldedCharacter(c.unicode()));
    text = text.trimmed();
    if (text.startsWith(QStringLiteral("ISBN"), Qt::CaseInsensitive)) {
        text.remove(0, 4);
        while (!text.isEmpty() && (text[0] == u':' || text[0] == u' '))
            text.remove(0, 1);
    }
    text.remove(u'-');
    text.remove(u' ');
    return text;
}

// Takes the cell's book when it holds an ISBN.
bool TakeCell(const TCsvField& cell, TIsbnTally& tally)
{
    if (cell.raw.isEmpty())
        return false;
    // As exports write them: the characters alone, read where they stand.
    const bool plain = (cell.raw.size() == 10 || cell.raw.size() == 13)
                       && std::all_of(cell.raw.cbegin(), cell.raw.cend(), [](QChar c) {
                              return (c >= u'0' && c <= u'9') || c == u'X' || c == u'x';
                          });
    return tally.TakeIfIsbn(plain ? cell.raw : QStringView(IsbnCharactersOfCell(cell)));
}

void TakeBooklogRow(const TCsvRecord& row, TIsbnTally& tally)
{
    if (row.isEmpty())
        return;
    for (const qsizetype column : {kBooklogIsbn13, kBooklogItemCode}) {
        if (column < row.size() && TakeCell(row[column], tally))
            return;
    }
    tally.TakeEntryWithoutIsbn();
}

} // namespace

bool IsBooklogRecord(const TCsvRecord& record)
{
    if (record.size() != kBooklogColumns || !AllDigits(record[kBooklogServiceId].raw)
        || record[kBooklogItemCode].raw.isEmpty())
        return false;
    const QStringView isbn13 = record[kBooklogIsbn13].raw;
    return isbn13.isEmpty() || (isbn13.size() == 13 && AllDigits(isbn13));
}

void ReadBooklogExport(const TCsvRecord& first, TCsvRecords& rest, TIsbnTally& tally)
{
    TakeBooklogRow(first, tally);
    TCsvRecord row;
    // The ISBN columns come first; the rest (reviews, notes) is passed over.
    while (rest.Next(row, kBooklogIsbn13 + 1))
        TakeBooklogRow(row, tally);
}

QList<qsizetype> BookColumnsOfHeader(const TCsvRecord& header)
{
    static const QStringView kNames[] = {u"ISBN", u"ISBN13", u"ISBN-13", u"ASIN"};
    QList<qsizetype> columns;
    // The first column of each name: a header that repeats one adds nothing
    // but work on every row.
    for (const QStringView name : kNames) {
        for (qsizetype column = 0; column < header.size(); ++column) {
            if (header[column].raw.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                columns.append(column);
                break;
            }
        }
    }
    return columns;
}

void ReadHeaderCsv(const QList<qsizetype>& columns, TCsvRecords& rows, TIsbnTally& tally)
{
    TCsvRecord row;
    while (rows.Next(row)) {
        if (row.isEmpty())
            continue;
        const bool taken = std::any_of(columns.cbegin(), columns.cend(), [&](qsizetype column) {
            return column < row.size() && TakeCell(row[column], tally);
        });
        if (!taken)
            tally.TakeEntryWithoutIsbn();
    }
}
