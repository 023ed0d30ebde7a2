/*
 * Ranks what libraries said about a book's other editions, so the table can point a reader to a
 * held edition that beats the book's own answer. TBookEditions stores the editions and each
 * library's answers by ISBN-13. BetterAt compares those answers with the book's own by their place
 * in LendingStatusOrder. The free functions format the chosen edition for the cell, the export and
 * a label.
 */
#include "results/other_editions.h"

#include "results/lending_status.h"
#include "results/row_standing.h"

#include <algorithm>

namespace {

// A held status's place in the lending order; statuses outside it after
// all of those in it, and anything not held after everything.
qsizetype RankOf(const TLibraryAnswer& answer)
{
    const QString status = HoldingStatusOf(answer);
    // An empty status, as a failure gives, ranks after everything.
    if (status.isEmpty())
        return std::numeric_limits<qsizetype>::max();
    const QStringList& order = LendingStatusOrder();
    const qsizetype place = order.indexOf(status);
    // A status missing from the order ranks just after every listed status, ahead of anything that
    // is not held.
    return place < 0 ? order.size() : place;
}

} // namespace

const TBookData* TBookEditions::Edition(const QString& isbn13) const
{
    const auto found = std::find_if(Editions.cbegin(), Editions.cend(),
                                    [&](const TBookData& edition) { return edition.Isbn == isbn13; });
    return found == Editions.cend() ? nullptr : &*found;
}

void TBookEditions::Take(const QString& library, const QString& isbn13, const TLibraryAnswer& answer)
{
    std::vector<TEditionAnswer>& answers = Answers[library];
    const auto found = std::find_if(answers.begin(), answers.end(),
                                    [&](const TEditionAnswer& known) { return known.Isbn13 == isbn13; });
    // A repeated ISBN replaces the earlier answer, so each library keeps one answer per edition.
    if (found != answers.end())
        found->Answer = answer;
    else
        answers.push_back({isbn13, answer});
}

const TEditionAnswer* TBookEditions::BetterAt(const QString& library, const std::optional<TLibraryAnswer>& own) const
{
    const auto answers = Answers.constFind(library);
    if (answers == Answers.cend())
        return nullptr;
    const TEditionAnswer* best = nullptr;
    qsizetype bestRank = std::numeric_limits<qsizetype>::max();
    // The newest edition first among equals: the editions are kept newest
    // first, and so their answers as they were asked.
    for (const TEditionAnswer& answer : *answers) {
        const qsizetype rank = RankOf(answer.Answer);
        // The strict comparison keeps the first of equal ranks. An answer that ranks last of all
        // is never picked, so best stays null when no edition is held.
        if (rank < bestRank) {
            best = &answer;
            bestRank = rank;
        }
    }
    if (best == nullptr)
        return nullptr;
    // A tie goes to the book itself. With no own answer yet, any held edition wins.
    return own && RankOf(*own) <= bestRank ? nullptr : best;
}

bool EditionMayDoBetter(const TLibraryAnswer& own)
{
    switch (own.Kind) {
    case TLibraryAnswer::TKind::Failed: return false;
    case TLibraryAnswer::TKind::NotHeld: return true;
    case TLibraryAnswer::TKind::Found: break;
    }
    // Only the first status of the lending order leaves nothing to gain.
    return !own.Status.isEmpty() && own.Status != LendingStatusOrder().front();
}

QString OtherEditionCellText(const TEditionAnswer& better)
{
    return QStringLiteral("他の版 ") + HoldingStatusOf(better.Answer);
}

QString OtherEditionCsvField(const TEditionAnswer& better)
{
    return HoldingStatusOf(better.Answer) + u' ' + better.Isbn13;
}

QString EditionLabel(const TBookData& edition)
{
    QStringList parts;
    if (!edition.Series.isEmpty())
        parts.append(edition.Series);
    else if (!edition.Publisher.isEmpty())
        parts.append(edition.Publisher);
    if (!edition.Edition.isEmpty())
        parts.append(edition.Edition);
    // The first four characters of the date are taken as the year.
    if (edition.PublicationDate.size() >= 4)
        parts.append(edition.PublicationDate.left(4));
    parts.append(QStringLiteral("ISBN ") + edition.Isbn);
    return parts.join(u' ');
}
