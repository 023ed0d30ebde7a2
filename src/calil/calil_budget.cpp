/*
 * Keeps the hour's count of Calil requests for one key in a file that every running copy of the
 * program shares. Spend takes the lock file and reads the ledger. If the file is not a ledger, it
 * is renamed aside and a new ledger starts with the whole hour spent under "*". Then the caller
 * chooses an amount, and the file is rewritten by renaming a new file over it. Left and
 * TimeWhenLeft only read, without the lock, and count an unreadable file as the hour spent now.
 */
#include "calil/calil_budget.h"

#include "calil/calil_budget_lock.h"
#include "calil/calil_error.h"
#include "pacing/service_clock.h"
#include "util/save_temporary.h"
#include "util/sha256.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes on every way out.
class TReadOnlyFile final
{
public:
    // O_NOFOLLOW makes a link at the name fail with ELOOP instead of being followed, even if the
    // name became a link after the lstat in Read.
    explicit TReadOnlyFile(const QByteArray& path) : fd_(open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {}
    ~TReadOnlyFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

// The file's bytes, but no more than `limit`: the buffer grows with what is
// read, never to more than the limit. False with errno set when reading fails.
bool ReadUpTo(int fd, qint64 limit, QByteArray& bytes)
{
    constexpr qint64 kChunk = 64 * 1024;
    bytes.clear();
    while (bytes.size() < limit) {
        const qint64 done = bytes.size();
        // Grows by at most one 64 KiB chunk per read, never past the limit: with a limit of 1 MiB
        // + 1 and full reads, sixteen chunks and then one byte.
        bytes.resize(std::min(done + kChunk, limit));
        const ssize_t got = read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        // errno is kept at once, before the resize can change it.
        const int error = errno;
        // Shrinks back to what was really read, so a short or failed read leaves no unfilled bytes
        // at the end.
        bytes.resize(done + std::max<ssize_t>(got, 0));
        if (got < 0 && error == EINTR)
            continue;
        if (got < 0) {
            errno = error;
            return false;
        }
        // End of file before the limit: the whole file is in the buffer.
        if (got == 0)
            break;
    }
    return true;
}

bool Exists(const QByteArray& path)
{
    struct stat entry {};
    // lstat, so a name held by a dangling link also counts as taken.
    return lstat(path.constData(), &entry) == 0;
}

} // namespace

void ThrowBudgetUnkept(const QString& fileName, int errorNumber)
{
    throw CalilBudgetError(
        QStringLiteral("カーリルへの問い合わせ回数を記録できないため、カーリルには問い合わせません: %1 (%2)")
            .arg(fileName, QString::fromLocal8Bit(std::strerror(errorNumber))));
}

TCalilBudget::TCalilBudget(QString fileName, const QString& appKey, std::shared_ptr<const TServiceClock> clock)
    : fileName_(std::move(fileName)), keyDigest_(TSha256::Hash(appKey.toUtf8()).toHex().left(16)),
      clock_(std::move(clock))
{
}

int TCalilBudget::Spend(const std::function<int(int left)>& decide)
{
    // The folder is made first, because the lock file sits beside the budget file and cannot be
    // created in a missing folder.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    // The lock is held until the return, across the read and the write, so no other copy can spend
    // from the same count in between.
    const TCalilBudgetLock lock(fileName_ + QStringLiteral(".lock"));
    const qint64 now = clock_->NowMs();
    std::optional<TCalilLedger> ledger = Read(now);
    const bool foreign = !ledger;
    // The old count is lost, so the new ledger records the full hour under "*": every key has 0
    // left until that line leaves the window.
    if (foreign) {
        SetAside();
        ledger.emplace();
        ledger->Add(TCalilLedger::kEveryKey, now, kCalilRequestsPerHour);
    }
    const int left = CalilRequestsLeft(ledger->Of(keyDigest_, now));
    // Clamped: asking for 50 with 30 left spends 30, and a negative answer spends nothing.
    const int taken = std::clamp(decide(left), 0, left);
    if (taken > 0)
        ledger->Add(keyDigest_, now, taken);
    // The file is left untouched when nothing changed. After a set-aside it is still written, so
    // the "*" line takes the old file's place.
    if (taken > 0 || foreign)
        Write(*ledger);
    return taken;
}

// Reads without the lock: a Spend in another program may change the count right after.
int TCalilBudget::Left() const
{
    const qint64 now = clock_->NowMs();
    return CalilRequestsLeft(SpentNow(now));
}

qint64 TCalilBudget::TimeWhenLeft(int amount) const
{
    const qint64 now = clock_->NowMs();
    std::vector<TCalilSpending> spent = SpentNow(now);
    // Oldest first, so the loop frees the spendings in the order they leave the window.
    std::sort(spent.begin(), spent.end(), [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    // Capped at the hourly budget, so an amount above it is met once everything has left.
    amount = std::min(amount, kCalilRequestsPerHour);
    // Each spending leaves the hour in turn, the oldest first.
    qint64 staying = CalilRequestsSpent(spent);
    if (kCalilRequestsPerHour - staying >= amount)
        return now;
    // For example, 600 spent at t and 400 at t + 10 min, with 500 asked: after the 600 leaves, 400
    // stay and 600 are free, so the answer is t + one hour.
    for (const TCalilSpending& leaving : spent) {
        staying -= leaving.count;
        if (kCalilRequestsPerHour - staying >= amount)
            return leaving.atMs + kCalilBudgetWindowMs;
    }
    return now + kCalilBudgetWindowMs;
}

std::vector<TCalilSpending> TCalilBudget::SpentNow(qint64 nowMs) const
{
    const std::optional<TCalilLedger> ledger = Read(nowMs);
    // An unreadable file counts as the whole hour spent at this moment: Left gives 0, and
    // TimeWhenLeft gives an hour from now.
    if (!ledger)
        return {{nowMs, kCalilRequestsPerHour}};
    return ledger->Of(keyDigest_, nowMs);
}

std::optional<TCalilLedger> TCalilBudget::Read(qint64 nowMs) const
{
    const QByteArray path = QFile::encodeName(fileName_);
    struct stat entry {};
    // A missing file is an empty ledger, so a first run spends from a full hour.
    if (lstat(path.constData(), &entry) != 0) {
        if (errno == ENOENT)
            return TCalilLedger();
        ThrowBudgetUnkept(fileName_, errno);
    }
    // A link, or a regular file too big to be a budget, is not a ledger. Spend sets it aside, and
    // nothing is read through a link.
    if (S_ISLNK(entry.st_mode) || (S_ISREG(entry.st_mode) && entry.st_size > kMaxFileSize))
        return std::nullopt;
    // A folder or a device by that name is nothing to rename away.
    if (!S_ISREG(entry.st_mode))
        ThrowBudgetUnkept(fileName_, EISDIR);
    const TReadOnlyFile file(path);
    if (file.fd() < 0) {
        if (errno == ELOOP)
            return std::nullopt; // became a link meanwhile
        ThrowBudgetUnkept(fileName_, errno);
    }
    // Never more than the largest budget file, whatever it grew to since.
    QByteArray text;
    // Reading one byte past the limit tells a file that grew beyond the limit since the lstat from
    // one exactly at it.
    if (!ReadUpTo(file.fd(), kMaxFileSize + 1, text))
        ThrowBudgetUnkept(fileName_, errno);
    if (text.size() > kMaxFileSize)
        return std::nullopt;
    return TCalilLedger::Parse(text, nowMs);
}

void TCalilBudget::SetAside() const
{
    const QByteArray path = QFile::encodeName(fileName_);
    // The set-aside name carries the local time to the second.
    const QByteArray stem =
        path + ".unreadable-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    QByteArray aside = stem;
    // While that name is taken, "-2", "-3" and so on are appended. Rename would replace an
    // existing target, so an earlier set-aside file from the same second is kept.
    for (int n = 2; Exists(aside); ++n)
        aside = stem + '-' + QByteArray::number(n);
    // The name moves, link or file, and whatever it led to stays as it was.
    if (rename(path.constData(), aside.constData()) != 0)
        ThrowBudgetUnkept(fileName_, errno);
}

void TCalilBudget::Write(const TCalilLedger& ledger) const
{
    // Always a new file renamed over the name: never written in place, so
    // never through a link or into a file that another name shares.
    const QByteArray path = QFile::encodeName(fileName_);
    RemoveAbandonedTemporaries(path);
    TSaveTemporary temporary(path);
    if (temporary.fd() < 0)
        ThrowBudgetUnkept(fileName_, errno);
    QFile file;
    if (!file.open(temporary.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        ThrowBudgetUnkept(fileName_, EIO);
    const QByteArray text = ledger.Text();
    if (file.write(text) != text.size() || !file.flush())
        ThrowBudgetUnkept(fileName_, errno != 0 ? errno : EIO);
    // fsync comes before the temporary is placed, so the bytes reach the disk before the name
    // leads to them.
    if (fsync(temporary.fd()) != 0 || !temporary.Place())
        ThrowBudgetUnkept(fileName_, errno);
}

QString CalilBudgetFile(const QString& cacheFolder) { return QDir(cacheFolder).filePath(QStringLiteral("calil-budget")); }
