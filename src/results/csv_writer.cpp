#include "results/csv_writer.h"

#include "results/results_table.h"
#include "util/atomic_file.h"
#include "util/code_page.h"
#include "util/control_characters.h"
#include "util/error.h"
#include "util/text_trim.h"


#include <algorithm>
#include <vector>

namespace {

// Space, U+0001 to U+001F, the double quote and the comma force quotes;
// nothing above U+00FF does (U+3000 is written bare).
bool NeedsQuotes(const QString& field)
{
    return std::any_of(field.cbegin(), field.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x01 && u <= 0x20) || u == u'"' || u == u',';
    });
}

void AppendField(QString& line, const QString& field)
{
    if (!NeedsQuotes(field)) {
        line += field;
        return;
    }
    line += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

} // namespace

QString CsvTextOf(const TResultsTable& table, const TCsvRecords& records)
{
    const int columns = table.GridColumnCount();
    // A library asked through Calil has its lending status in a column of
    // its own right after its own.
    std::vector<bool> withStatus(size_t(std::max(columns, 0)));
    for (int column = 0; column < columns; ++column)
        withStatus[size_t(column)] = table.HasLendingStatus(column);
    // With other editions asked, every library has a column for the best
    // of them after its own column(s).
    std::vector<bool> withEditions(withStatus.size());
    for (int column = table.FirstLibraryColumn(); column < columns && table.AsksEditions(); ++column)
        withEditions[size_t(column)] = true;

    QString text;
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            text += u',';
        AppendField(text, table.GetHeaderText(column));
        if (withStatus[size_t(column)]) {
            text += u',';
            AppendField(text, table.GetHeaderText(column) + QStringLiteral("(状態)"));
        }
        if (withEditions[size_t(column)]) {
            text += u',';
            AppendField(text, table.GetHeaderText(column) + QStringLiteral("(他の版)"));
        }
    }
    text += QStringLiteral("\r\n");
    std::vector<int> rows;
    if (records) {
        for (const qsizetype record : *records)
            rows.push_back(int(record + 1));
    } else {
        for (int row = 1; row < table.GridRowCount(); ++row)
            rows.push_back(row);
    }
    for (const int row : rows) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text += u',';
            // Scraped addresses and titles come from servers: no control
            // character of theirs reaches the file or a terminal.
            AppendField(text, ReplaceControlCharacters(TrimBlanks(table.GetCellText(column, row))));
            if (withStatus[size_t(column)]) {
                const std::optional<TLibraryAnswer> answer = table.LibraryAnswerAt(column, row);
                text += u',';
                if (answer && answer->Kind == TLibraryAnswer::TKind::Found)
                    AppendField(text, ReplaceControlCharacters(TrimBlanks(answer->Status)));
            }
            if (withEditions[size_t(column)]) {
                text += u',';
                if (const std::optional<TEditionAnswer> better = table.BetterEditionAt(column, row))
                    AppendField(text, ReplaceControlCharacters(TrimBlanks(OtherEditionCsvField(*better))));
            }
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray CsvBytesOf(const TResultsTable& table, TCsvEncoding encoding, const TCsvRecords& records)
{
    const QString text = CsvTextOf(table, records);
    switch (encoding) {
    case TCsvEncoding::Utf8: return text.toUtf8();
    case TCsvEncoding::Utf8WithMark: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TCsvEncoding::CodePage932: break;
    }
    return EncodeCodePage(text, kCodePageAnsi);
}

void SaveToCsv(const TResultsTable& table, const QString& fileName, TCsvEncoding encoding,
               const TCsvRecords& records)
{
    WriteFileAtomically(fileName, CsvBytesOf(table, encoding, records), TNewFileAccess::Public);
}
