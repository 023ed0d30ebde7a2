/*
 * Tests that the watch record survives a save and reload, and that the watch timer is driven
 * through systemctl. The first test builds a record with repeated NoteWatchRun calls and
 * round-trips it through JSON in a temporary folder. It also checks that the unseen list is capped
 * and that an unparsable file loads as an empty record. The second test points TWatchTimer at a
 * shell script that answers from a state file and logs each call, so the reported state and the
 * exact commands can both be checked.
 */
#include "support/temp_folder.h"
#include "watch/watch_record.h"
#include "watch/watch_timer.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(WatchRecord, ChangesAddUpOverRunsUntilSeenAndADamagedRecordIsAnEmptyOne)
{
    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("state/watch.json"));
    // Nothing has been saved at this path yet, so loading gives a default record.
    EXPECT_EQ(LoadWatchRecord(path), TWatchRecord());

    const TAnnouncedChange change{QDateTime(QDate(2026, 12, 13), QTime(9, 5), Qt::UTC),
                                  QStringLiteral("三鷹市立図書館"), QStringLiteral("貸出中"), QStringLiteral("貸出可"),
                                  QStringLiteral("9784101010137"), QStringLiteral("こころ"), QStringLiteral("https://opac.example/1")};
    TWatchRecord record;
    NoteWatchRun(record, change.seen, 0, QStringLiteral("1 件の変化"), {change});
    // Unseen changes add up across runs: 1 from the first run plus 2 from this one gives 3. The
    // exit status is replaced by this run's 4.
    NoteWatchRun(record, change.seen.addDays(1), 4, QStringLiteral("2 件の変化、失敗 1"), {change, change});
    SaveWatchRecord(path, record);
    const TWatchRecord loaded = LoadWatchRecord(path);
    EXPECT_EQ(loaded, record);
    EXPECT_EQ(loaded.unseen.size(), 3u);
    EXPECT_EQ(loaded.lastExitStatus, 4);

    // Adding kMaxUnseenChanges more to the 3 already held still leaves exactly kMaxUnseenChanges,
    // so the list is capped rather than growing to their sum.
    NoteWatchRun(record, change.seen, 0, {}, std::vector<TAnnouncedChange>(kMaxUnseenChanges, change));
    EXPECT_EQ(record.unseen.size(), kMaxUnseenChanges);

    // Truncated JSON with wrongly typed entries must yield an empty record, not a partial one.
    folder.write(QStringLiteral("state/watch.json"), "{\"unseen\": [1, {\"isbn\": 5}");
    EXPECT_EQ(LoadWatchRecord(path), TWatchRecord());
}

TEST(WatchTimer, ItsStateAndSwitchComeFromSystemctlAndAMissingUserManagerIsSaid)
{
    const TempFolder folder;
    // A stand-in for systemctl that logs its arguments and answers as the
    // test's state file says, as the real one does with a user manager.
    const QString log = folder.file(QStringLiteral("log"));
    const QString state = folder.file(QStringLiteral("state"));
    folder.write(QStringLiteral("systemctl"),
                 QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n"
                                "case \"$2\" in\n"
                                "  is-enabled) s=$(cat '%2'); [ \"$s\" = none ] && { echo 'Failed to connect to bus: No medium found' >&2; exit 1; }\n"
                                "              echo \"$s\"; [ \"$s\" = enabled ];;\n"
                                "  enable) echo enabled > '%2';;\n"
                                "  disable) echo disabled > '%2';;\n"
                                "esac\n")
                     .arg(log, state)
                     .toUtf8());
    // Without owner execute permission, TWatchTimer could not start the script as a program.
    QFile::setPermissions(folder.file(QStringLiteral("systemctl")), QFile::ReadOwner | QFile::ExeOwner);

    TWatchTimer timer(folder.file(QStringLiteral("systemctl")));
    folder.write(QStringLiteral("state"), "disabled\n");
    EXPECT_EQ(timer.State(), TWatchTimer::TState::Disabled);
    EXPECT_TRUE(timer.SetEnabled(true));
    EXPECT_EQ(timer.State(), TWatchTimer::TState::Enabled);
    EXPECT_TRUE(timer.SetEnabled(false));
    EXPECT_EQ(timer.State(), TWatchTimer::TState::Disabled);
    // Each State call issues one user-mode is-enabled query, and each SetEnabled issues enable or
    // disable with --now, in call order.
    EXPECT_EQ(folder.read(QStringLiteral("log")),
              "--user is-enabled quillmoor-watch.timer\n--user enable --now quillmoor-watch.timer\n"
              "--user is-enabled quillmoor-watch.timer\n--user disable --now quillmoor-watch.timer\n"
              "--user is-enabled quillmoor-watch.timer\n");

    // With "none" the script prints a bus error to stderr and exits 1, which is how a missing user
    // manager shows.
    folder.write(QStringLiteral("state"), "none\n");
    EXPECT_EQ(timer.State(), TWatchTimer::TState::Unavailable);
    EXPECT_TRUE(timer.Problem().contains(QStringLiteral("Failed to connect to bus")));
    // A program that cannot be started is also reported as Unavailable.
    EXPECT_EQ(TWatchTimer(folder.file(QStringLiteral("no-such-program"))).State(), TWatchTimer::TState::Unavailable);
}
