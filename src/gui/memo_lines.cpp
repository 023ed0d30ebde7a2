/*
 * Helpers that read and rewrite the memo line by line.
 */
#include "gui/memo_lines.h"

#include "books/isbn.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QTextCursor>

QStringList MemoLines(const QPlainTextEdit& memo)
{
    const QString text = memo.toPlainText();
    if (text.isEmpty())
        return {};
    // "a\nb\n" splits into "a", "b", "" and loses the last; a lone "\n" gives one empty line.
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

void SetMemoLines(QPlainTextEdit& memo, const QStringList& lines)
{
    // Selecting the whole document and inserting over it keeps the replacement one undo step.
    QTextCursor cursor(memo.document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(lines.join(u'\n'));
}

QStringList RemoveRepeatedLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        // A linear scan of what is kept, so the cost grows with the square of the line count.
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&](const QString& other) {
            return other.compare(line, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            kept.append(line);
    }
    return kept;
}

QStringList IsbnsNotInMemo(const QStringList& memoLines, const QStringList& isbns)
{
    // Memo lines and ISBNs both pass through Isbn13Form, so they are compared in the same form.
    QSet<QString> named;
    for (const QString& line : memoLines)
        named.insert(Isbn13Form(line));
    QStringList missing;
    for (const QString& isbn : isbns) {
        if (!named.contains(Isbn13Form(isbn)))
            missing.append(isbn);
    }
    return missing;
}

void AppendMemoLines(QPlainTextEdit& memo, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QTextCursor cursor(memo.document());
    cursor.movePosition(QTextCursor::End);
    const QString text = memo.toPlainText();
    // "a" plus ["b"] becomes "a\nb\n"; text already ending in a line break gets none added before
    // the lines.
    const bool needsLineBreak = !text.isEmpty() && !text.endsWith(u'\n');
    cursor.insertText((needsLineBreak ? QStringLiteral("\n") : QString()) + lines.join(u'\n') + u'\n');
}
