#pragma once

#include "calil/calil_budget_ledger.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TServiceClock;

// The book-requests spent under one application key within the last hour,
// kept in a file so that every run of the program, and the window and the
// command line at once, keep to one budget. The file is changed under a
// lock file and replaced whole by a new file renamed over it: a reader never
// sees half of it, and two programs never both spend the same requests.
// When the count cannot be kept there, nothing is spent: Calil is not asked
// at all rather than asked by programs that each count alone.
//
// The file is the program's own, in the program's own folder. A file there
// that is not in the format (a user's file, a link to one, a file too large
// to be a budget) is never written over or through: it is renamed aside as
// "<name>.unreadable-<time>" and, its count being lost, the hour counts as
// spent for every key from then on.
//
// The key itself is not written: only a digest that tells keys apart.
class TCalilBudget final
{
public:
    // A budget file is a few lines; anything larger is not one.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    TCalilBudget(QString fileName, const QString& appKey, std::shared_ptr<const TServiceClock> clock);

    // Spends what `decide` asks for out of what is left now (it is given
    // that amount and may ask for less); returns what was spent. Raises
    // CalilBudgetError, having spent nothing, when the count cannot be kept.
    int Spend(const std::function<int(int left)>& decide);

    // The requests left now. Raises CalilBudgetError when the file cannot
    // be read.
    int Left() const;
    // The clock time at which `amount` requests will be left, by what is
    // spent now; now when they are left already. Raises as Left() does.
    qint64 TimeWhenLeft(int amount) const;

private:
    // The file's ledger; nothing when the file is not a budget file (what it
    // counted is unknown).
    std::optional<TCalilLedger> Read(qint64 nowMs) const;
    // The spendings of this key, the whole hour spent now when the file is
    // not a budget file.
    std::vector<TCalilSpending> SpentNow(qint64 nowMs) const;
    void SetAside() const;
    void Write(const TCalilLedger& ledger) const;

    QString fileName_;
    QByteArray keyDigest_;
    std::shared_ptr<const TServiceClock> clock_;
};

// The budget file in the program's cache folder.
QString CalilBudgetFile(const QString& cacheFolder);

// Raises CalilBudgetError for a file that cannot keep the count, with the
// system's text for `errorNumber`.
[[noreturn]] void ThrowBudgetUnkept(const QString& fileName, int errorNumber);
