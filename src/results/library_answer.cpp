/*
 * Builds library answers from a scraper's address or a failure message, and turns an answer into
 * the texts the table shows: the cell text, one line of buildings and the holding state that two
 * answers are compared by.
 */
#include "results/library_answer.h"

#include <QStringList>

TLibraryAnswer TLibraryAnswer::FromSearchResult(const QString& url)
{
    // An empty address gives the default answer, whose kind is NotHeld, so a scraper reports "not
    // held" by handing back no address.
    if (url.isEmpty())
        return {};
    return {TKind::Found, url, {}, {}, {}};
}

TLibraryAnswer TLibraryAnswer::Failure(const QString& message)
{
    return {TKind::Failed, {}, {}, message, {}};
}

QString TLibraryAnswer::CellText() const
{
    switch (Kind) {
    case TKind::Found: return Url;
    case TKind::Failed: return kFailureMarker;
    case TKind::NotHeld: break;
    }
    return kNotHeldMarker;
}

QString BranchesLine(const QList<TBranchStatus>& branches)
{
    QStringList parts;
    parts.reserve(branches.size());
    for (const TBranchStatus& branch : branches)
        parts.append(branch.Building + QStringLiteral(": ") + branch.Status);
    return parts.join(QStringLiteral(" / "));
}

QString HoldingStateOf(const TLibraryAnswer& answer)
{
    switch (answer.Kind) {
    case TLibraryAnswer::TKind::Failed: return {};
    case TLibraryAnswer::TKind::NotHeld: return QStringLiteral("蔵書なし");
    case TLibraryAnswer::TKind::Found: break;
    }
    // A found answer with no status still has to differ from 蔵書なし, so it reads as 蔵書あり.
    return answer.Status.isEmpty() ? QStringLiteral("蔵書あり") : answer.Status;
}
