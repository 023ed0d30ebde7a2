/*
 * Names the four row kinds for the screen and the command line, tests a row's standing against a
 * kind, and picks the table records a filter lets through. ShownRows filters by kind and text over
 * every record. CountRowKinds counts each kind among the text matches. ApplyRowFilter does both in
 * one pass over only the rows the grid shows, so each row's text is matched once.
 */
#include "results/row_filter.h"

#include "results/results_table.h"

#include <algorithm>

QString RowKindCaption(TRowKind kind)
{
    switch (kind) {
    case TRowKind::AvailableNow: return QStringLiteral("今借りられる");
    case TRowKind::HeldSomewhere: return QStringLiteral("どこかにある");
    case TRowKind::HeldNowhere: return QStringLiteral("どこにもない");
    case TRowKind::Failed: break;
    }
    // Failed, and any value outside the four named cases, falls through to this caption.
    return QStringLiteral("エラーあり");
}

QString RowKindWord(TRowKind kind)
{
    switch (kind) {
    case TRowKind::AvailableNow: return QStringLiteral("available");
    case TRowKind::HeldSomewhere: return QStringLiteral("held");
    case TRowKind::HeldNowhere: return QStringLiteral("missing");
    case TRowKind::Failed: break;
    }
    return QStringLiteral("failed");
}

// Words match exactly, case included, so "Held" or "available " give nothing.
std::optional<TRowKind> RowKindOfWord(const QString& word)
{
    for (const TRowKind kind : kRowKinds) {
        if (word == RowKindWord(kind))
            return kind;
    }
    return std::nullopt;
}

bool IsOfKind(const TRowStanding& standing, TRowKind kind)
{
    switch (kind) {
    case TRowKind::AvailableNow: return standing.IsAvailableNow();
    case TRowKind::HeldSomewhere: return standing.IsHeld();
    case TRowKind::HeldNowhere: return standing.IsHeldNowhere();
    case TRowKind::Failed: break;
    }
    // A row with a failed library counts as Failed even when another library holds it, and an
    // available row is also held, so kind counts can add up to more than the matching total.
    return standing.Failed > 0;
}

std::vector<qsizetype> ShownRows(const TResultsTable& table, const TRowFilter& filter)
{
    const TRowTextQuery query(filter.text);
    std::vector<qsizetype> shown;
    shown.reserve(size_t(table.RecordCount()));
    for (qsizetype row = 0; row < table.RecordCount(); ++row) {
        if (filter.kind && !IsOfKind(table.StandingAt(row), *filter.kind))
            continue;
        if (!query.IsEmpty() && !query.Matches(table.RowTextAt(row)))
            continue;
        shown.push_back(row);
    }
    return shown;
}

TRowKindCounts CountRowKinds(const TResultsTable& table, const QString& text)
{
    const TRowTextQuery query(text);
    TRowKindCounts counts;
    for (qsizetype row = 0; row < table.RecordCount(); ++row) {
        if (!query.IsEmpty() && !query.Matches(table.RowTextAt(row)))
            continue;
        ++counts.matching;
        for (const TRowKind kind : kRowKinds)
            counts.ofKind[size_t(kind)] += IsOfKind(table.StandingAt(row), kind) ? 1 : 0;
    }
    return counts;
}

TRowFilterResult ApplyRowFilter(const TResultsTable& table, const TRowFilter& filter)
{
    const TRowTextQuery query(filter.text);
    // Example: 50 records and 31 grid rows give 30 rows to look at; a grid of 0 rows gives 0
    // through the max with 0.
    const qsizetype rows = std::min(table.RecordCount(), qsizetype(std::max(table.GridRowCount() - 1, 0)));
    TRowFilterResult result;
    result.shown.reserve(size_t(rows));
    for (qsizetype row = 0; row < rows; ++row) {
        if (!query.IsEmpty() && !query.Matches(table.RowTextAt(row)))
            continue;
        ++result.counts.matching;
        const TRowStanding& standing = table.StandingAt(row);
        for (const TRowKind kind : kRowKinds)
            result.counts.ofKind[size_t(kind)] += IsOfKind(standing, kind) ? 1 : 0;
        // The kind counts are taken before this test, so they depend on the text alone.
        if (!filter.kind || IsOfKind(standing, *filter.kind))
            result.shown.push_back(row);
    }
    return result;
}
