/*
 * Builds a library cell's text and tooltip for a better edition, naming it by its record when one
 * is given.
 */
#include "gui/other_edition_cell.h"

#include "results/other_editions.h"
#include "results/row_standing.h"

QString CellTextWithEdition(const QString& own, const TEditionAnswer& better)
{
    return own + QStringLiteral(" / ") + OtherEditionCellText(better);
}

QString EditionLabelOf(const TEditionAnswer& better, const TBookEditions* editions)
{
    // With no editions, or no record for that ISBN, a record holding only the ISBN is labelled
    // instead.
    if (const TBookData* edition = editions != nullptr ? editions->Edition(better.Isbn13) : nullptr)
        return EditionLabel(*edition);
    TBookData bare;
    bare.Isbn = better.Isbn13;
    return EditionLabel(bare);
}

QStringList EditionTipLines(const TEditionAnswer& better, const TBookEditions* editions)
{
    QStringList lines{QStringLiteral("他の版 %1: %2")
                          .arg(EditionLabelOf(better, editions), HoldingStatusOf(better.Answer))};
    // The branches line is added only when the answer lists buildings.
    if (!better.Answer.Branches.isEmpty())
        lines.append(BranchesLine(better.Answer.Branches));
    return lines;
}
