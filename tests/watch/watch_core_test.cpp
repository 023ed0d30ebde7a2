#include "results/library_answer.h"
#include "support/temp_folder.h"
#include "watch/announced_change.h"
#include "watch/holding_change.h"
#include "watch/watch_list.h"
#include "watch/watch_selection.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(HoldingChange, OnlyABookBackOnTheShelfOrNewlyBoughtIsAnnounced)
{
    struct Case
    {
        const char16_t* before;
        const char16_t* after;
        THoldingChange change;
    };
    const Case cases[] = {
        {u"貸出中", u"貸出可", THoldingChange::OnShelf},     {u"予約中", u"蔵書あり", THoldingChange::OnShelf},
        {u"休館中", u"貸出可", THoldingChange::OnShelf},     {u"蔵書なし", u"貸出中", THoldingChange::Acquired},
        {u"蔵書なし", u"蔵書あり", THoldingChange::Acquired}, {u"貸出可", u"貸出中", THoldingChange::WentOut},
        {u"貸出中", u"蔵書なし", THoldingChange::Withdrawn},  {u"貸出中", u"予約中", THoldingChange::Other},
        // 館内のみ is on the shelf, but not to take home.
        {u"貸出中", u"館内のみ", THoldingChange::Other},      {u"貸出可", u"貸出可", THoldingChange::None},
        // What could not be asked tells nothing.
        {u"", u"貸出可", THoldingChange::None},               {u"蔵書なし", u"", THoldingChange::None},
    };
    for (const Case& c : cases) {
        const QString before = QString::fromUtf16(c.before);
        const QString after = QString::fromUtf16(c.after);
        EXPECT_EQ(ChangeBetween(before, after), c.change) << before.toStdString() << "→" << after.toStdString();
        EXPECT_EQ(IsAnnounced(ChangeBetween(before, after)),
                  c.change == THoldingChange::OnShelf || c.change == THoldingChange::Acquired);
    }
    EXPECT_EQ(HoldingStateOf(TLibraryAnswer()), QStringLiteral("蔵書なし"));
    EXPECT_EQ(HoldingStateOf(TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/1"))),
              QStringLiteral("蔵書あり"));
    EXPECT_EQ(HoldingStateOf(TLibraryAnswer::Failure(QStringLiteral("HTTP 500"))), QString());
}

TEST(AnnouncedChange, ALineAChangeForScriptsAndNoticesGroupedPastThree)
{
    TAnnouncedChange change{QDateTime(QDate(2026, 12, 13), QTime(9, 5)), QStringLiteral("三鷹市立図書館"),
                            QStringLiteral("貸出中"), QStringLiteral("貸出可"), QStringLiteral("9784101010137"),
                            QStringLiteral("こころ\t(新潮文庫)\n"), QStringLiteral("https://opac.example/1")};
    EXPECT_EQ(ChangeLine(change), QStringLiteral("2026-12-13 09:05\t三鷹市立図書館\t貸出中→貸出可\t9784101010137\t"
                                                 "こころ (新潮文庫) \thttps://opac.example/1"));
    std::vector<TAnnouncedChange> changes(3, change);
    EXPECT_EQ(NoticesFor(changes).size(), 3u);
    EXPECT_EQ(NoticesFor(changes).front().body, QStringLiteral("三鷹市立図書館: 貸出可"));
    changes.push_back(change);
    changes.push_back(change);
    const std::vector<TNoticeText> grouped = NoticesFor(changes);
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_EQ(grouped.front().summary, QStringLiteral("見張りリストの 5 件が変わりました"));
    EXPECT_TRUE(grouped.front().body.endsWith(QStringLiteral("ほか 2 件")));
}

TEST(WatchList, EachBookOnceInItsOrderAndASaveKilledHalfwayLeavesTheOldList)
{
    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("quillmoor/watch.txt"));
    EXPECT_TRUE(ReadWatchList(path).isEmpty());
    {
        QFile file(folder.file(QStringLiteral("typed.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("978-4-10-101013-7\n\n4101010137\n not an isbn\n4003101014\r\n4003101015\n");
    }
    EXPECT_EQ(ReadWatchList(folder.file(QStringLiteral("typed.txt"))),
              QStringList({QStringLiteral("9784101010137"), QStringLiteral("4003101014")}));

    const QStringList old{QStringLiteral("9784101010137"), QStringLiteral("4003101014")};
    WriteWatchList(path, old);
    // A long new list whose last line alone tells it whole from a part.
    QStringList many(200'000, QStringLiteral("4003101014"));
    many.append(QStringLiteral("9784101010137"));
    const QStringList manyRead{QStringLiteral("4003101014"), QStringLiteral("9784101010137")};
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;)
                WriteWatchList(path, many);
        }
        usleep(useconds_t(2000 + 3000 * attempt));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const QStringList read = ReadWatchList(path);
        // Either list whole, never a part of the new one.
        EXPECT_TRUE(read == old || read == manyRead) << read.join(u' ').toStdString();
        WriteWatchList(path, old);
    }
    RemoveWatchList(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_NO_THROW(RemoveWatchList(path));
}

TEST(WatchSelection, AListLargerThanTheBudgetIsCoveredOverRunsEachPairOnce)
{
    const QDateTime start(QDate(2026, 12, 13), QTime(6, 0), Qt::UTC);
    std::vector<TWatchPair> pairs;
    for (int book = 0; book < 500; ++book) {
        for (const char* library : {"三鷹", "品川", "調布"})
            pairs.push_back({QString::number(book), QString::fromUtf8(library), {}});
    }
    // Three runs an hour apart, 1,000 requests each hour.
    QSet<QString> asked;
    std::vector<std::size_t> perRun;
    for (int run = 0; run < 3; ++run) {
        const QDateTime now = start.addSecs(3600 * run);
        const std::vector<TWatchPair> chosen = PairsWithinBudget(pairs, 1000, now);
        perRun.push_back(chosen.size());
        for (const TWatchPair& pair : chosen) {
            EXPECT_TRUE(!asked.contains(pair.library + pair.isbn)) << "asked twice: " << pair.isbn.toStdString();
            asked.insert(pair.library + pair.isbn);
        }
        for (TWatchPair& pair : pairs) {
            if (asked.contains(pair.library + pair.isbn) && !pair.lastChecked.isValid())
                pair.lastChecked = now;
        }
    }
    EXPECT_EQ(perRun, (std::vector<std::size_t>{1000, 500, 0}));
    EXPECT_EQ(asked.size(), 1500);
    // A day on, the pairs asked first are asked first again.
    const std::vector<TWatchPair> nextDay = PairsWithinBudget(pairs, 2, start.addDays(1));
    ASSERT_EQ(nextDay.size(), 2u);
    EXPECT_EQ(nextDay.front().lastChecked, start);
    EXPECT_EQ(IsbnsByLibrary(nextDay).value(QStringLiteral("三鷹")), QStringList{QStringLiteral("0")});
}
