#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// One book at one library of the watch, with when it was last asked about.
struct TWatchPair
{
    QString isbn;
    QString library;
    QDateTime lastChecked; // null: never
};

// A pair asked about this recently is not asked again: a daily watch asks
// each pair once a day, and a run soon after another asks only what that
// one could not, within the hour's budget.
inline constexpr std::chrono::hours kWatchRecheckAfter{20};

// The pairs a run asks Calil about when `budget` book-requests are left:
// those not asked within kWatchRecheckAfter, the ones asked longest ago
// first (never asked before all), as many as the budget allows; ties keep
// the list's order. Runs one after another so cover a list larger than the
// budget, each pair once, before any is asked again.
std::vector<TWatchPair> PairsWithinBudget(std::vector<TWatchPair> pairs, qint64 budget, const QDateTime& now);

// The ISBNs to ask for each library, in the order of the pairs.
QHash<QString, QStringList> IsbnsByLibrary(const std::vector<TWatchPair>& pairs);
