/*
 * Sums spendings and reads and writes the budget file's text. Lines are kept only if they are well
 * formed and fall within the window at the time given.
 */
#include "calil/calil_budget_ledger.h"

#include <QList>

#include <algorithm>

qint64 CalilRequestsSpent(const std::vector<TCalilSpending>& spendings)
{
    qint64 spent = 0;
    for (const TCalilSpending& spending : spendings)
        spent += spending.count;
    return spent;
}

int CalilRequestsLeft(const std::vector<TCalilSpending>& spendings)
{
    // Never below 0: spendings of 1200 give 0 left, not -200.
    return int(std::max<qint64>(0, kCalilRequestsPerHour - CalilRequestsSpent(spendings)));
}

std::optional<TCalilLedger> TCalilLedger::Parse(const QByteArray& text, qint64 nowMs)
{
    const QList<QByteArray> lines = text.split('\n');
    // split always gives at least one element, so an empty text reaches the header check and fails
    // it.
    if (lines.first().trimmed() != kHeader)
        return std::nullopt;
    TCalilLedger ledger;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(' ');
        // A bad line is skipped on its own: the rest of the file still counts.
        if (fields.size() != 3 || fields[0].isEmpty())
            continue;
        bool timeOk = false;
        bool countOk = false;
        const qint64 at = fields[1].toLongLong(&timeOk);
        const qint64 count = fields[2].toLongLong(&countOk);
        if (!timeOk || !countOk || count <= 0 || count > kCalilRequestsPerHour)
            continue;
        // Bounds computed from the clock, never from the file's numbers,
        // which may be anything a 64-bit number holds.
        if (at > nowMs + kFurthestAheadMs || at <= nowMs - kCalilBudgetWindowMs)
            continue;
        ledger.Add(fields[0], at, count);
    }
    return ledger;
}

std::vector<TCalilSpending> TCalilLedger::Of(const QByteArray& keyDigest, qint64 nowMs) const
{
    std::vector<TCalilSpending> spendings;
    for (const TLine& line : lines_) {
        if (line.keyDigest == keyDigest || line.keyDigest == kEveryKey)
            spendings.push_back({std::min(line.spending.atMs, nowMs), line.spending.count});
    }
    return spendings;
}

void TCalilLedger::Add(const QByteArray& keyDigest, qint64 atMs, qint64 count)
{
    // Lines are only appended: two spendings at the same time stay separate, and Of returns both.
    lines_.push_back({keyDigest, {atMs, count}});
}

QByteArray TCalilLedger::Text() const
{
    QByteArray text = kHeader + '\n';
    for (const TLine& line : lines_)
        text += line.keyDigest + ' ' + QByteArray::number(line.spending.atMs) + ' '
                + QByteArray::number(line.spending.count) + '\n';
    return text;
}
