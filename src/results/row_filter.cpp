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
    return standing.Failed > 0;
}

std::vector<qsizetype> ShownRows(const TResultsTable& table, const TRowFilter& filter)
{
    const std::vector<TRowStanding>& standings = table.Standings();
    const std::vector<TRowText>& texts = table.RowTexts();
    const TRowTextQuery query(filter.text);
    std::vector<qsizetype> shown;
    shown.reserve(standings.size());
    for (size_t row = 0; row < standings.size(); ++row) {
        if (filter.kind && !IsOfKind(standings[row], *filter.kind))
            continue;
        if (!query.IsEmpty() && !query.Matches(texts[row]))
            continue;
        shown.push_back(qsizetype(row));
    }
    return shown;
}

TRowKindCounts CountRowKinds(const TResultsTable& table, const QString& text)
{
    const std::vector<TRowStanding>& standings = table.Standings();
    const std::vector<TRowText>& texts = table.RowTexts();
    const TRowTextQuery query(text);
    TRowKindCounts counts;
    for (size_t row = 0; row < standings.size(); ++row) {
        if (!query.IsEmpty() && !query.Matches(texts[row]))
            continue;
        ++counts.matching;
        for (const TRowKind kind : kRowKinds)
            counts.ofKind[size_t(kind)] += IsOfKind(standings[row], kind) ? 1 : 0;
    }
    return counts;
}

TRowFilterResult ApplyRowFilter(const TResultsTable& table, const TRowFilter& filter)
{
    const std::vector<TRowStanding>& standings = table.Standings();
    const std::vector<TRowText>& texts = table.RowTexts();
    const TRowTextQuery query(filter.text);
    const size_t rows = std::min(standings.size(), size_t(std::max(table.GridRowCount() - 1, 0)));
    TRowFilterResult result;
    result.shown.reserve(rows);
    for (size_t row = 0; row < rows; ++row) {
        if (!query.IsEmpty() && !query.Matches(texts[row]))
            continue;
        ++result.counts.matching;
        const TRowStanding& standing = standings[row];
        for (const TRowKind kind : kRowKinds)
            result.counts.ofKind[size_t(kind)] += IsOfKind(standing, kind) ? 1 : 0;
        if (!filter.kind || IsOfKind(standing, *filter.kind))
            result.shown.push_back(qsizetype(row));
    }
    return result;
}
