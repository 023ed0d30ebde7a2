#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Calil answers at most this many book-requests per key within any hour.
inline constexpr int kCalilRequestsPerHour = 1000;
inline constexpr qint64 kCalilBudgetWindowMs = 60LL * 60 * 1000;

// Book-requests spent at one time (clock milliseconds).
struct TCalilSpending
{
    qint64 atMs = 0;
    qint64 count = 0;
};

// The sum of the spendings, in 64 bits: no number of entries makes a spent
// budget look unspent.
qint64 CalilRequestsSpent(const std::vector<TCalilSpending>& spendings);
// What is left of the hour's budget after these spendings, never below 0.
int CalilRequestsLeft(const std::vector<TCalilSpending>& spendings);

// The text of the budget file: a header line, then one line per spending,
// "<key digest> <clock ms> <count>". The digest "*" stands for every key:
// it is written when the file's own count was lost, so that the hour counts
// as spent whoever asks.
//
// Only lines that could have been written are believed: a count of 1 to the
// hourly budget, at a time no further ahead than a day (a clock set back a
// little is no reason to forget a spending, but a time far ahead would hold
// the budget spent for ever). A line out of the window is of no use any more.
class TCalilLedger final
{
public:
    static inline const QByteArray kHeader = "quillmoor-calil-budget 1";
    static constexpr qint64 kFurthestAheadMs = 24LL * 60 * 60 * 1000;
    static inline const QByteArray kEveryKey = "*";

    // The lines still in the window at `nowMs`; nothing when the text is not
    // of this format.
    static std::optional<TCalilLedger> Parse(const QByteArray& text, qint64 nowMs);

    // The spendings that count for the key: its own and every key's, a time
    // ahead of the clock counted as now.
    std::vector<TCalilSpending> Of(const QByteArray& keyDigest, qint64 nowMs) const;
    void Add(const QByteArray& keyDigest, qint64 atMs, qint64 count);
    QByteArray Text() const;

private:
    struct TLine
    {
        QByteArray keyDigest;
        TCalilSpending spending;
    };

    std::vector<TLine> lines_;
};
