/*
 * Classifies how a library's holding state for a book moved between two checks, and picks which of
 * those moves the reader is told of.
 */
#include "watch/holding_change.h"

#include "results/lending_status.h"

namespace {

const QString kNotHeld = QStringLiteral("蔵書なし");
const QString kHeld = QStringLiteral("蔵書あり");

bool IsOut(const QString& state) { return ShelfStateOf(state) == TShelfState::Out; }

// What a reader can take home now: 館内のみ is on the shelf but stays there.
bool CanBeBorrowed(const QString& state) { return state == QStringLiteral("貸出可") || state == kHeld; }

} // namespace

THoldingChange ChangeBetween(const QString& before, const QString& after)
{
    if (before.isEmpty() || after.isEmpty() || before == after)
        return THoldingChange::None;
    if (before == kNotHeld)
        return THoldingChange::Acquired;
    if (after == kNotHeld)
        return THoldingChange::Withdrawn;
    // The not-held cases are settled above, so both states here name a held book; an out book that
    // turns into anything but 貸出可 or 蔵書あり falls through to Other.
    if (IsOut(before) && CanBeBorrowed(after))
        return THoldingChange::OnShelf;
    if (!IsOut(before) && IsOut(after))
        return THoldingChange::WentOut;
    return THoldingChange::Other;
}

bool IsAnnounced(THoldingChange change)
{
    return change == THoldingChange::Acquired || change == THoldingChange::OnShelf;
}
