/*
 * Reports an imported list to the reader and merges a second list into a first without repeating
 * books. A set of the books already taken decides which additions count as duplicates.
 */
#include "lists/imported_list.h"

#include <QSet>

QString ImportSummary(const TImportedList& list)
{
    return QStringLiteral("%1から %2 冊を読み込みました（重複 %3、ISBNのない項目 %4）")
        .arg(ListFormName(list.form))
        .arg(list.isbns.size())
        .arg(list.duplicates)
        .arg(list.withoutIsbn);
}

void AppendImportedList(TImportedList& into, const TImportedList& more)
{
    QSet<QString> taken(into.isbns.cbegin(), into.isbns.cend());
    for (const QString& isbn : more.isbns) {
        if (taken.contains(isbn)) {
            ++into.duplicates;
            continue;
        }
        taken.insert(isbn);
        into.isbns.append(isbn);
    }
    // The second list's own repeats and entries without an ISBN are added to the counts.
    into.duplicates += more.duplicates;
    into.withoutIsbn += more.withoutIsbn;
}
