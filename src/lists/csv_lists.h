#pragma once

#include "lists/csv_records.h"

#include <QList>

class TIsbnTally;

// ブクログ's export: no header line, 18 columns, the service id first, the
// 13-digit ISBN third (empty for items that have none).
bool IsBooklogRecord(const TCsvRecord& record);

// Every row after `first` (which is read too): the 13-digit column, else
// the item code when that is an ISBN-10, else an entry without an ISBN.
void ReadBooklogExport(const TCsvRecord& first, TCsvRecords& rest, TIsbnTally& tally);

// The columns of a header line that name a row's book, best first: ISBN,
// ISBN13 (ISBN-13), then ASIN, in any letter case, the first of each.
// Empty when there is none.
QList<qsizetype> BookColumnsOfHeader(const TCsvRecord& header);

// Every row after the header: the first of the columns that holds an ISBN,
// else an entry without an ISBN. Empty lines are no rows.
void ReadHeaderCsv(const QList<qsizetype>& columns, TCsvRecords& rows, TIsbnTally& tally);
