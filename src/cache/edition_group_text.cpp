/*
 * Writes a book's editions as tab-separated lines and reads them back. Field puts spaces for tabs
 * and line breaks inside a value, so no value can split a field or a line.
 */
#include "cache/edition_group_text.h"

#include "books/isbn.h"

#include <QStringList>

namespace {

constexpr qsizetype kFields = 7;

// Lossy on purpose: a title "A\tB" is read back as "A B".
QString Field(QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' '); }

} // namespace

QString EditionGroupText(const std::vector<TEdition>& editions)
{
    QStringList lines;
    for (const TEdition& edition : editions) {
        const TBookFacts& facts = edition.facts;
        lines.append(QStringList{Field(edition.isbn13), Field(facts.Title), Field(facts.Volume), Field(facts.Edition),
                                 Field(facts.Series), Field(facts.Publisher), Field(facts.PublicationDate)}
                         .join(u'\t'));
    }
    return lines.join(u'\n');
}

std::vector<TEdition> EditionGroupFromText(const QString& text)
{
    std::vector<TEdition> editions;
    // Empty parts are skipped, so the empty text gives no editions.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // A line must have exactly seven fields and an ISBN that ValidIsbn13 returns unchanged;
        // any other line is skipped.
        if (fields.size() != kFields || ValidIsbn13(fields[0]) != fields[0])
            continue;
        TEdition edition;
        edition.isbn13 = fields[0];
        edition.facts.Title = fields[1];
        edition.facts.Volume = fields[2];
        edition.facts.Edition = fields[3];
        edition.facts.Series = fields[4];
        edition.facts.Publisher = fields[5];
        edition.facts.PublicationDate = fields[6];
        editions.push_back(edition);
    }
    return editions;
}
