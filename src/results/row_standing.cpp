#include "results/row_standing.h"

#include "results/lending_status.h"
#include "results/other_editions.h"

#include <algorithm>
#include <limits>

namespace {

const QString kHeldWithoutStatus = QStringLiteral("蔵書あり");

quint8 RankOf(QStringView status)
{
    const QStringList& order = LendingStatusOrder();
    const auto found = std::find(order.cbegin(), order.cend(), status);
    return quint8(found - order.cbegin());
}

quint16 Counted(qsizetype count) { return quint16(std::min<qsizetype>(count, std::numeric_limits<quint16>::max())); }

// One pass over the libraries in their order; `onBest` sees the library
// names of the best status as they are found (a better one restarts them),
// and whether another edition has it there. A library where another
// edition does better than the book counts with that edition's answer.
template <typename OnBest>
TRowStanding Survey(const TBookData& book, const QStringList& libraries, const TBookEditions* editions,
                    QString& bestStatus, OnBest onBest)
{
    qsizetype holding = 0;
    qsizetype failed = 0;
    qsizetype pending = 0;
    qsizetype withBest = 0;
    quint8 bestRank = TRowStanding::kNoneHeld;
    for (const QString& library : libraries) {
        std::optional<TLibraryAnswers::TGlance> found = book.LibraryResults.Glance(library);
        if (!found) {
            ++pending;
            continue;
        }
        bool otherEdition = false;
        if (editions != nullptr) {
            if (const TEditionAnswer* better = editions->BetterAt(library, book.LibraryResults.Find(library))) {
                found = TLibraryAnswers::TGlance{better->Answer.Kind, better->Answer.Status};
                otherEdition = true;
            }
        }
        if (found->Kind == TLibraryAnswer::TKind::Failed) {
            ++failed;
            continue;
        }
        if (found->Kind != TLibraryAnswer::TKind::Found)
            continue;
        const QStringView status = found->Status.isEmpty() ? QStringView(kHeldWithoutStatus) : found->Status;
        ++holding;
        const quint8 rank = RankOf(status);
        if (rank < bestRank) {
            bestRank = rank;
            bestStatus = status.toString();
            withBest = 0;
            onBest(library, true, otherEdition);
        }
        if (rank == bestRank && status == bestStatus) {
            ++withBest;
            onBest(library, false, otherEdition);
        }
    }
    return {bestRank, Counted(withBest), Counted(holding), Counted(failed), Counted(pending), Counted(libraries.size())};
}

// The groups after the held rows.
int GroupOf(const TRowStanding& standing)
{
    if (standing.IsHeld())
        return standing.BestRank;
    if (standing.Pending > 0)
        return TRowStanding::kNoneHeld + 3;
    return standing.Failed > 0 ? TRowStanding::kNoneHeld + 2 : TRowStanding::kNoneHeld + 1;
}

} // namespace

QString HoldingStatusOf(const TLibraryAnswer& answer)
{
    if (answer.Kind != TLibraryAnswer::TKind::Found)
        return QString();
    return answer.Status.isEmpty() ? kHeldWithoutStatus : answer.Status;
}

bool TakeFirstAnswer(TRowStanding& standing, const TLibraryAnswer& answer)
{
    if (standing.Pending == 0)
        return false;
    --standing.Pending;
    if (answer.IsFailure()) {
        ++standing.Failed;
        return true;
    }
    const QString status = HoldingStatusOf(answer);
    if (status.isEmpty())
        return true;
    ++standing.Holding;
    const quint8 rank = RankOf(status);
    if (rank < standing.BestRank) {
        standing.BestRank = rank;
        standing.WithBest = 1;
        return true;
    }
    if (rank == standing.BestRank) {
        if (rank >= LendingStatusOrder().size())
            return false;
        ++standing.WithBest;
    }
    return true;
}

TRowStanding StandingOf(const TBookData& book, const QStringList& libraries, const TBookEditions* editions)
{
    // Every row of a new search, before its first answer.
    if (book.LibraryResults.isEmpty()) {
        const quint16 count = Counted(libraries.size());
        return {TRowStanding::kNoneHeld, 0, 0, 0, count, count};
    }
    QString bestStatus;
    return Survey(book, libraries, editions, bestStatus, [](const QString&, bool, bool) {});
}

QString AvailabilityText(const TBookData& book, const QStringList& libraries, const TBookEditions* editions)
{
    QString bestStatus;
    QStringList names;
    const TRowStanding standing =
        Survey(book, libraries, editions, bestStatus, [&](const QString& library, bool restart, bool otherEdition) {
            if (restart)
                names.clear();
            else
                names.append(otherEdition ? library + QStringLiteral("(他の版)") : library);
        });
    if (standing.IsHeld())
        return bestStatus + QStringLiteral(": ") + names.join(QStringLiteral("、"));
    if (standing.Pending > 0 || standing.Libraries == 0)
        return QString();
    return standing.Failed > 0 ? TLibraryAnswer::kFailureMarker : QStringLiteral("蔵書なし");
}

bool CompareByAvailability(const TRowStanding& x, const TRowStanding& y)
{
    const int xGroup = GroupOf(x);
    const int yGroup = GroupOf(y);
    if (xGroup != yGroup)
        return xGroup < yGroup;
    return x.IsHeld() && x.WithBest > y.WithBest;
}

quint32 AvailabilitySortKey(const TRowStanding& standing)
{
    // The group above, the count of the best status below it: more first,
    // and only among held rows; the other rows all take the last count, so
    // that the keys of a list differ in as few bytes as they can.
    constexpr quint32 kMostWithBest = std::numeric_limits<quint16>::max();
    const quint32 withBest = standing.IsHeld() ? kMostWithBest - standing.WithBest : kMostWithBest;
    return quint32(GroupOf(standing)) << 16 | withBest;
}
