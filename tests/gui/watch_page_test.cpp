/*
 * Checks the watch page against a fake systemctl shell script that keeps the timer state in a
 * file, a two-entry watch list and a saved run record. It first reads the three labels, then
 * clicks the switch and expects both the label and the state file to show the timer enabled. A
 * second page points at a systemctl path that does not exist and must end up with the switch
 * disabled and the unusable wording.
 */
#include "gui/watch_page.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "watch/watch_list.h"
#include "watch/watch_record.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(WatchPage, ShowsTheTimerTheListAndTheLastRunAndSwitchesTheTimer)
{
    const TempFolder folder;
    const QString state = folder.file(QStringLiteral("state"));
    // The page starts by seeing a disabled timer. For is-enabled the script below echoes this file
    // and exits non-zero unless it reads enabled, and enable or disable overwrite the file, so a
    // click on the switch shows up here.
    folder.write(QStringLiteral("state"), "disabled\n");
    // systemctl as it answers with a user manager running.
    folder.write(QStringLiteral("systemctl"),
                 QStringLiteral("#!/bin/sh\ncase \"$2\" in\n"
                                "  is-enabled) s=$(cat '%1'); echo \"$s\"; [ \"$s\" = enabled ];;\n"
                                "  enable) echo enabled > '%1';;\n  disable) echo disabled > '%1';;\nesac\n")
                     .arg(state)
                     .toUtf8());
    // The page runs this file as systemctl, so it needs the owner execute bit as well as read.
    QFile::setPermissions(folder.file(QStringLiteral("systemctl")), QFile::ReadOwner | QFile::ExeOwner);
    const QString list = folder.file(QStringLiteral("watch.txt"));
    WriteWatchList(list, {QStringLiteral("9784101010137"), QStringLiteral("4003101014")});
    const QString recordPath = folder.file(QStringLiteral("watch.json"));
    TWatchRecord record;
    // The run has exit code 0 and a summary text; the last-run label is only checked for ending
    // with that summary.
    NoteWatchRun(record, QDateTime::currentDateTimeUtc(), 0, QStringLiteral("変化 1 件"), {});
    SaveWatchRecord(recordPath, record);

    TWatchPage page(list, recordPath, folder.file(QStringLiteral("systemctl")));
    // The switch only becomes enabled once the page has its answer from the script, so the labels
    // are read after this wait.
    ASSERT_TRUE(WaitUntil([&] { return page.BtnSwitch->isEnabled(); }));
    EXPECT_EQ(page.LabelTimer->text(), QStringLiteral("毎日の見張り: 無効"));
    EXPECT_EQ(page.LabelList->text(), QStringLiteral("見張りリスト: 2 冊"));
    EXPECT_TRUE(page.LabelLastRun->text().endsWith(QStringLiteral("変化 1 件")));

    page.BtnSwitch->click();
    ASSERT_TRUE(WaitUntil([&] { return page.LabelTimer->text() == QStringLiteral("毎日の見張り: 有効"); }));
    EXPECT_EQ(page.BtnSwitch->text(), QStringLiteral("無効にする"));
    EXPECT_EQ(folder.read(QStringLiteral("state")), "enabled\n");

    // Where systemctl cannot run the page says so and offers no switch.
    TWatchPage nowhere(list, folder.file(QStringLiteral("none.json")), folder.file(QStringLiteral("no-systemctl")));
    // The checking text stays until the query has ended; waiting it out lets the checks below see
    // the final state. none.json does not exist, so the last-run label gives the never-run text.
    ASSERT_TRUE(WaitUntil([&] { return !nowhere.LabelTimer->text().endsWith(QStringLiteral("確認中…")); }));
    EXPECT_FALSE(nowhere.BtnSwitch->isEnabled());
    EXPECT_TRUE(nowhere.LabelTimer->text().contains(QStringLiteral("使えません")));
    EXPECT_EQ(nowhere.LabelLastRun->text(), QStringLiteral("前回の見張り: まだ一度も実行されていません"));
}
