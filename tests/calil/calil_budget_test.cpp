#include "calil/calil_budget.h"
#include "calil/calil_error.h"
#include "pacing/service_clock.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The files a budget in `folder` has set aside.
QStringList SetAside(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("calil-budget.unreadable-*")}, QDir::AllEntries | QDir::System);
}

} // namespace

TEST(CalilBudget, IsSharedByEveryProgramThatSpendsFromTheSameFile)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("cache/calil-budget"));
    const auto clock = std::make_shared<TServiceClock>();
    const QString key = QStringLiteral("key-1");

    // Two programs at once, each spending in small steps until nothing is left.
    std::atomic<int> spent{0};
    const auto program = [&] {
        TCalilBudget budget(file, key, clock);
        for (int step = 0; step < 40; ++step)
            spent += budget.Spend([](int left) { return std::min(left, 29); });
    };
    std::thread first(program);
    std::thread second(program);
    first.join();
    second.join();
    EXPECT_EQ(spent.load(), kCalilRequestsPerHour);

    // A later run sees the hour spent; another key has its own hour; the
    // key itself is nowhere in the file.
    const TCalilBudget later(file, key, clock);
    EXPECT_EQ(later.Left(), 0);
    const qint64 now = clock->NowMs();
    EXPECT_GT(later.TimeWhenLeft(10), now + kCalilBudgetWindowMs - 60'000);
    EXPECT_LE(later.TimeWhenLeft(10), now + kCalilBudgetWindowMs);
    EXPECT_EQ(TCalilBudget(file, QStringLiteral("key-2"), clock).Left(), kCalilRequestsPerHour);
    EXPECT_FALSE(folder.read(QStringLiteral("cache/calil-budget")).contains("key-1"));

    // A file that is not ours is neither trusted nor written over: it is set
    // aside, and as what it counted is unknown, the hour counts as spent for
    // every key.
    folder.write(QStringLiteral("cache/calil-budget"), "garbage\n1 2 3\n");
    TCalilBudget fresh(file, key, clock);
    EXPECT_EQ(fresh.Left(), 0);
    EXPECT_EQ(fresh.Spend([](int) { return 5; }), 0);
    EXPECT_EQ(TCalilBudget(file, QStringLiteral("key-2"), clock).Left(), 0);
    const QStringList aside = SetAside(folder.file(QStringLiteral("cache")));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(folder.read(QStringLiteral("cache/") + aside.first()), "garbage\n1 2 3\n");
}

TEST(CalilBudget, RequestsLeaveTheBudgetAnHourAfterTheyWereSpent)
{
    TempFolder folder;
    const auto clock = TServiceClock::Accelerated(3600.0 * 2); // an hour takes half a second
    TCalilBudget budget(folder.file(QStringLiteral("b")), QStringLiteral("k"), clock);
    const qint64 before = clock->NowMs();
    EXPECT_EQ(budget.Spend([](int) { return 600; }), 600);
    const qint64 after = clock->NowMs();
    EXPECT_EQ(budget.Spend([](int left) { return left + 100; }), 400); // never more than is left
    EXPECT_EQ(budget.Left(), 0);
    // 600 come back when the first spending leaves the hour, all of it later.
    EXPECT_GE(budget.TimeWhenLeft(600), before + kCalilBudgetWindowMs);
    EXPECT_LE(budget.TimeWhenLeft(600), after + kCalilBudgetWindowMs);
    EXPECT_TRUE(clock->WaitUntil(budget.TimeWhenLeft(600), {}));
    EXPECT_GE(budget.Left(), 600);
    EXPECT_TRUE(clock->WaitUntil(budget.TimeWhenLeft(1000), {}));
    EXPECT_EQ(budget.Left(), kCalilRequestsPerHour);
}

TEST(CalilBudget, WhenTheCountCannotBeKeptNothingIsSpentAndTheErrorSaysWhy)
{
    TempFolder folder;
    const auto clock = std::make_shared<TServiceClock>();
    bool asked = false;
    const auto decide = [&](int left) {
        asked = true;
        return left;
    };
    // The folder cannot be made: a file stands in its place.
    folder.write(QStringLiteral("cache"), "a file");
    TCalilBudget noFolder(folder.file(QStringLiteral("cache/calil-budget")), QStringLiteral("k"), clock);
    try {
        noFolder.Spend(decide);
        ADD_FAILURE() << "spent without a file";
    } catch (const CalilBudgetError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("カーリルへの問い合わせ回数を記録できないため、カーリルには問い合わせません: ")))
            << error.what();
        EXPECT_TRUE(error.message().contains(folder.file(QStringLiteral("cache/calil-budget")))) << error.what();
    }
    EXPECT_THROW(noFolder.Left(), CalilBudgetError);
    EXPECT_THROW(noFolder.TimeWhenLeft(1), CalilBudgetError);
    EXPECT_FALSE(asked);
}

TEST(CalilBudget, TamperedCountsReadAsSpentAndNoEntryHoldsTheHourLonger)
{
    // However many entries, their sum never wraps into an unspent budget.
    const std::vector<TCalilSpending> many(2'200'000, TCalilSpending{0, kCalilRequestsPerHour});
    EXPECT_EQ(CalilRequestsSpent(many), 2'200'000'000LL);
    EXPECT_EQ(CalilRequestsLeft(many), 0);

    TempFolder folder;
    const auto clock = TServiceClock::Accelerated(3600.0 * 2); // an hour takes half a second
    const QString file = folder.file(QStringLiteral("calil-budget"));
    TCalilBudget budget(file, QStringLiteral("k"), clock);
    ASSERT_EQ(budget.Spend([](int) { return 1; }), 1);
    const QByteArray digest = folder.read(QStringLiteral("calil-budget")).split('\n').value(1).split(' ').value(0);
    ASSERT_FALSE(digest.isEmpty());

    const qint64 now = clock->NowMs();
    const auto line = [&](qint64 at, const QByteArray& count) { return digest + ' ' + QByteArray::number(at) + ' ' + count + '\n'; };
    QByteArray tampered = "quillmoor-calil-budget 1\n";
    for (int i = 0; i < 3000; ++i)
        tampered += line(now, "1000");
    for (const QByteArray count : {"2147483647", "9223372036854775807", "99999999999999999999", "-1000", "0"})
        tampered += line(now, count);
    tampered += line(now + 10LL * 365 * 24 * 3600 * 1000, "1000"); // ten years ahead
    tampered += line(-9'223'372'036'854'775'807LL, "1000");
    folder.write(QStringLiteral("calil-budget"), tampered);

    EXPECT_EQ(budget.Left(), 0);
    EXPECT_EQ(budget.Spend([](int left) { return left + 1; }), 0);
    // Spent for the hour of the believable entries, and not a moment longer.
    const qint64 free = budget.TimeWhenLeft(kCalilRequestsPerHour);
    EXPECT_LE(free, clock->NowMs() + kCalilBudgetWindowMs);
    ASSERT_TRUE(clock->WaitUntil(free, {}));
    EXPECT_EQ(budget.Left(), kCalilRequestsPerHour);
}

TEST(CalilBudget, AFileTooLargeToBeABudgetIsSetAsideAndTheHourCountsAsSpent)
{
    TempFolder folder;
    const auto clock = std::make_shared<TServiceClock>();
    const QByteArray huge = "quillmoor-calil-budget 1\n" + QByteArray(2 * 1024 * 1024, 'x');
    folder.write(QStringLiteral("calil-budget"), huge);
    TCalilBudget budget(folder.file(QStringLiteral("calil-budget")), QStringLiteral("k"), clock);
    const qint64 before = clock->NowMs();
    EXPECT_EQ(budget.Left(), 0);
    EXPECT_EQ(budget.Spend([](int left) { return left; }), 0);

    const QStringList aside = SetAside(folder.path());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(folder.file(aside.first())).size(), huge.size());
    // The fresh file records the hour spent, for every key, until it passes.
    EXPECT_LT(QFileInfo(folder.file(QStringLiteral("calil-budget"))).size(), 1024);
    EXPECT_EQ(budget.Left(), 0);
    EXPECT_EQ(TCalilBudget(folder.file(QStringLiteral("calil-budget")), QStringLiteral("other"), clock).Left(), 0);
    EXPECT_GE(budget.TimeWhenLeft(1), before + kCalilBudgetWindowMs);
}

TEST(CalilBudget, NeverWritesThroughALinkOutOfItsFolder)
{
    TempFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("cache"));
    QDir(folder.path()).mkpath(QStringLiteral("elsewhere"));
    const QString file = folder.file(QStringLiteral("cache/calil-budget"));
    const auto clock = std::make_shared<TServiceClock>();
    const QByteArray notes = "the user's notes\n";
    folder.write(QStringLiteral("elsewhere/notes.txt"), notes);

    // A link to a file of the user's: the link is set aside, the file keeps its bytes.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("elsewhere/notes.txt")), file));
    EXPECT_EQ(TCalilBudget(file, QStringLiteral("k"), clock).Spend([](int left) { return left; }), 0);
    EXPECT_EQ(folder.read(QStringLiteral("elsewhere/notes.txt")), notes);
    const QStringList aside = SetAside(folder.file(QStringLiteral("cache")));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("cache/") + aside.first())).symLinkTarget(),
              folder.file(QStringLiteral("elsewhere/notes.txt")));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_TRUE(folder.read(QStringLiteral("cache/calil-budget")).startsWith("quillmoor-calil-budget 1\n"));

    // A link to nothing: nothing is made where it leads.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("elsewhere/new.txt")), file));
    EXPECT_EQ(TCalilBudget(file, QStringLiteral("k"), clock).Spend([](int left) { return left; }), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("elsewhere/new.txt"))));
    EXPECT_FALSE(QFileInfo(file).isSymLink());

    // Nor through a lock file that is a link: then the count cannot be kept.
    ASSERT_TRUE(QFile::remove(file + QStringLiteral(".lock")));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("elsewhere/lock")), file + QStringLiteral(".lock")));
    EXPECT_THROW(TCalilBudget(file, QStringLiteral("k"), clock).Spend([](int left) { return left; }), CalilBudgetError);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("elsewhere/lock"))));
}
