#pragma once

#include "results/row_standing.h"
#include "results/row_text.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class TResultsTable;

// The kinds of rows a reader may ask to see, in this order on screen and on
// the command line (--only available|held|missing|failed).
enum class TRowKind : quint8 {
    AvailableNow,  // 今借りられる: some library reports 貸出可
    HeldSomewhere, // どこかにある: some library holds it, whatever its status
    HeldNowhere,   // どこにもない: every library answered and none holds it
    Failed,        // エラーあり: some library could not be asked
};

inline constexpr std::array<TRowKind, 4> kRowKinds{TRowKind::AvailableNow, TRowKind::HeldSomewhere,
                                                    TRowKind::HeldNowhere, TRowKind::Failed};

// The caption of a kind: 「今借りられる」, 「どこかにある」, 「どこにもない」,
// 「エラーあり」.
QString RowKindCaption(TRowKind kind);
// The word of a kind on the command line: available, held, missing, failed.
QString RowKindWord(TRowKind kind);
// The kind a command-line word names; nothing for any other word.
std::optional<TRowKind> RowKindOfWord(const QString& word);

bool IsOfKind(const TRowStanding& standing, TRowKind kind);

// Which rows to show: those of the kind (any kind when unset) whose title,
// author or ISBN holds the text (see TRowTextQuery).
struct TRowFilter
{
    std::optional<TRowKind> kind;
    QString text;
};

// The records the filter lets through, as indices into the table's records
// (Books()), in the table's current order.
std::vector<qsizetype> ShownRows(const TResultsTable& table, const TRowFilter& filter);

// How many records are of each kind (indexed as kRowKinds), among those
// whose text matches, and how many match in all: what a filter bar shows
// beside each kind while the reader types.
struct TRowKindCounts
{
    std::array<qsizetype, kRowKinds.size()> ofKind{};
    qsizetype matching = 0;

    qsizetype Of(TRowKind kind) const { return ofKind[size_t(kind)]; }
};

TRowKindCounts CountRowKinds(const TResultsTable& table, const QString& text = QString());

// ShownRows and CountRowKinds of the filter's text at once, over the
// records the table shows (see TResultsTable::GridRowCount): a window asks
// for both on every keystroke, and this matches each row's text only once.
struct TRowFilterResult
{
    std::vector<qsizetype> shown;
    TRowKindCounts counts;
};

TRowFilterResult ApplyRowFilter(const TResultsTable& table, const TRowFilter& filter);
