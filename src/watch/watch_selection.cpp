/*
 * Picks which book–library pairs a watch run asks about within its request budget, and groups the
 * chosen ISBNs by library.
 */
#include "watch/watch_selection.h"

#include <algorithm>

std::vector<TWatchPair> PairsWithinBudget(std::vector<TWatchPair> pairs, qint64 budget, const QDateTime& now)
{
    // With now at 12:00, a pair checked at 17:00 the day before lies after the cutoff of 16:00 and
    // is dropped; one checked at 15:00 stays.
    const QDateTime recent = now.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(kWatchRecheckAfter).count());
    std::erase_if(pairs, [&](const TWatchPair& pair) { return pair.lastChecked.isValid() && pair.lastChecked > recent; });
    std::stable_sort(pairs.begin(), pairs.end(), [](const TWatchPair& a, const TWatchPair& b) {
        if (a.lastChecked.isValid() != b.lastChecked.isValid())
            return !a.lastChecked.isValid();
        return a.lastChecked < b.lastChecked;
    });
    // A negative budget resizes the list to zero rather than converting to a huge size_t.
    if (budget < qint64(pairs.size()))
        pairs.resize(std::size_t(std::max<qint64>(budget, 0)));
    return pairs;
}

QHash<QString, QStringList> IsbnsByLibrary(const std::vector<TWatchPair>& pairs)
{
    QHash<QString, QStringList> isbns;
    for (const TWatchPair& pair : pairs)
        isbns[pair.library].append(pair.isbn);
    return isbns;
}
