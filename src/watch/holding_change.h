#pragma once

#include <QString>

// How a library's answer about a book moved between two checks.
enum class THoldingChange {
    None,
    Acquired,  // not held → held: the library bought it
    OnShelf,   // out (貸出中, 予約中, 準備中, 休館中) → 貸出可 or 蔵書あり
    Withdrawn, // held → not held
    WentOut,   // on the shelf → out
    Other,     // between statuses of one kind (貸出中 → 予約中)
};

// The change between two states as HoldingStateOf gives them; None when
// either is unknown.
THoldingChange ChangeBetween(const QString& before, const QString& after);

// Whether the reader is told of it: a book they can now borrow, a library
// that has bought it. The reverse moves are kept, not announced.
bool IsAnnounced(THoldingChange change);
