/*
 * Checks that TWatchBar reports books a watch run announced and then marks them seen. The test
 * writes a three-book watch list and a record of two runs with announced changes. A bar made from
 * both must show, emit ShowBooks with the books in order, and hide. A second bar made from the
 * saved record must stay hidden.
 */
#include "gui/watch_bar.h"
#include "support/temp_folder.h"
#include "watch/watch_list.h"
#include "watch/watch_record.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(WatchBar, TellsOfUnseenChangesAndBringsThoseBooksFirstOnce)
{
    const TempFolder folder;
    const QString recordPath = folder.file(QStringLiteral("watch.json"));
    const QString listPath = folder.file(QStringLiteral("watch.txt"));
    WriteWatchList(listPath, {QStringLiteral("9784003101018"), QStringLiteral("9784101010137"),
                              QStringLiteral("9784873115658")});
    TAnnouncedChange change;
    change.library = QStringLiteral("三鷹市立図書館");
    change.isbn = QStringLiteral("9784873115658");
    TWatchRecord record;
    // One book told of twice (two libraries), another once.
    NoteWatchRun(record, QDateTime::currentDateTimeUtc(), 0, {}, {change, change});
    change.isbn = QStringLiteral("9784101010137");
    NoteWatchRun(record, QDateTime::currentDateTimeUtc(), 0, {}, {change});
    SaveWatchRecord(recordPath, record);

    TWatchBar bar(recordPath, listPath);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.LabelNews->text(), QStringLiteral("前回から 2 冊が借りられるようになりました"));
    QSignalSpy shown(&bar, &TWatchBar::ShowBooks);
    bar.BtnShow->click();
    ASSERT_EQ(shown.size(), 1);
    // Both announced books come ahead of the one never announced.
    EXPECT_EQ(shown.front().front().toStringList(),
              QStringList({QStringLiteral("9784873115658"), QStringLiteral("9784101010137"),
                           QStringLiteral("9784003101018")}));
    EXPECT_TRUE(bar.isHidden());
    // Seen: the next window has nothing to tell, though the last run stays known.
    TWatchBar next(recordPath, listPath);
    EXPECT_TRUE(next.isHidden());
    // Marking changes as seen keeps the last run's time in the record.
    EXPECT_FALSE(LoadWatchRecord(recordPath).lastRun.isNull());
}
