#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// One field of a record, as it stands in the text: in quotes, its inner
// quotes are still doubled.
struct TCsvField
{
    QStringView raw;
    bool quoted = false;

    QString Text() const;
};

using TCsvRecord = QVarLengthArray<TCsvField, 20>;

// Reads comma-separated records as spreadsheet programs write them: fields
// in double quotes may hold commas, doubled quotes and line breaks; records
// end at LF, CR LF or CR outside quotes. A quote that is never closed takes
// the rest of the text into its field; what stands between a closing quote
// and the next comma is dropped. Never fails. The fields point into the
// text, which must outlive them.
class TCsvRecords final
{
public:
    explicit TCsvRecords(QStringView text) : text_(text) {}

    // The next record (no fields for an empty line); false at the end.
    // With `fieldsWanted`, only that many fields are taken and the rest of
    // the record is passed over, line breaks in quotes and all.
    bool Next(TCsvRecord& record, qsizetype fieldsWanted = -1);

private:
    TCsvField QuotedField();
    void SkipToFieldEnd();
    void SkipRestOfRecord();
    void SkipLineEnd();

    QStringView text_;
    qsizetype at_ = 0;
    // The sixteen units last searched for a field's end, and where commas
    // and line ends stand among them (bit n for unit n): the short fields
    // at a record's start mostly end in one block.
    qsizetype blockStart_ = -1;
    unsigned blockEnds_ = 0;
};
