/*
 * Runs the real command-line program in watch mode against a fake library-lookup service and
 * checks what it prints, what it records and what it notifies across several runs in a row. SetUp
 * registers two libraries with the fake service and writes settings naming them. It writes a
 * three-line ISBN list and points XDG_STATE_HOME into the temp folder, so the watch record of one
 * test is shared by its runs and by no other test. Watch() starts the program and keeps this
 * process's event loop turning while it runs, so a D-Bus service the test registers in-process can
 * answer it. ADayLater() ages the cache so that the next run asks the service again instead of
 * reusing the answers it remembers.
 */
#include "cache/cache_file.h"
#include "cli/fake_notifications.h"
#include "cli/run_cli.h"
#include "support/cache_aging.h"
#include "support/calil_environment.h"
#include "support/temp_folder.h"
#include "watch/watch_record.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kChofu = QStringLiteral("調布市立中央図書館");
const QString kMitakaId = QStringLiteral("Tokyo_Mitaka");
const QString kChofuId = QStringLiteral("Tokyo_Chofu");
// The watch list holds this book as the hyphenated ISBN-13 978-4-10-101013-7, while the fake
// service is given it as ISBN-10, and the expected output reports 9784101010137 for it, so both
// forms have to reach the same book.
const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kTom = QStringLiteral("4873115655");

// One building per library: the key is the building name and the value is the holding status as
// given to the fake service.
QMap<QString, QString> Building(const char* status) { return {{QStringLiteral("本館"), QString::fromUtf8(status)}}; }

class CliWatch : public ::testing::Test
{
protected:
    CalilEnvironment env;
    TempFolder folder;
    QString config;
    QString list;
    // Read when the fixture is built, before SetUp overrides it, so TearDown can put it back; a
    // null array means the variable was unset, which is told apart from set but empty.
    QByteArray stateHome = qgetenv("XDG_STATE_HOME");

    void SetUp() override
    {
        env.calil().SetRunningAnswers(0);
        env.calil().AddBuilding(QStringLiteral("東京都"), kMitakaId, QStringLiteral("東京都三鷹市"), kMitaka, true);
        env.calil().AddBuilding(QStringLiteral("東京都"), kChofuId, QStringLiteral("東京都調布市"), kChofu, true);
        config = env.WriteSettings({kMitaka, kChofu});
        // One listing run before any watch run; SetUp stops the test if it does not exit with 0.
        ASSERT_EQ(RunCli({QStringLiteral("--config"), config, QStringLiteral("--list-libraries"), QStringLiteral("東京都")})
                      .exitCode,
                  0);
        list = folder.file(QStringLiteral("watch.txt"));
        folder.write(QStringLiteral("watch.txt"), "978-4-10-101013-7\n4003101014\n4873115655\n");
        // Set after the listing run, so only the watch runs see the temp folder's state directory,
        // and DefaultWatchRecordPath() in the tests resolves into it as well.
        qputenv("XDG_STATE_HOME", folder.file(QStringLiteral("state")).toUtf8());
    }
    void TearDown() override
    {
        if (stateHome.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", stateHome);
    }

    // The arguments are always the config, --no-amazon, both libraries and --watch with the list;
    // extra options go after them.
    CliOutcome Watch(const QStringList& more = {})
    {
        QProcess process;
        process.start(QStringLiteral(QUILLMOOR_CLI_PATH),
                      QStringList{QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                  QStringLiteral("--libraries"), kMitaka + u',' + kChofu, QStringLiteral("--watch"), list}
                          + more);
        // With standard input closed, the program sees end of input at once instead of waiting on
        // it.
        process.closeWriteChannel();
        // A notification service of the test's own is served by this loop.
        QElapsedTimer clock;
        clock.start();
        // Polling in 10 ms slices with processEvents, rather than one blocking wait, lets a
        // FakeNotifications object in this process answer the program's D-Bus calls; the loop
        // gives up after 30000 ms.
        while (process.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
            process.waitForFinished(10);
            QCoreApplication::processEvents();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // A day goes by: what the cache remembers was asked a day earlier.
    void ADayLater() const { ASSERT_TRUE(AgeRememberedHoldings(env.cacheFolder(), 86400)); }
};

} // namespace

TEST_F(CliWatch, ReportsExactlyTheBooksThatBecameAvailableOrWereBoughtAndThenNothing)
{
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出中"));
    env.calil().Hold(kBotchan, kChofuId, QStringLiteral("https://chofu.example/2"), Building("貸出可"));
    env.calil().Hold(kTom, kChofuId, QStringLiteral("https://chofu.example/3"), Building("貸出可"));
    const CliOutcome first = Watch();
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Nothing seen before is no change.
    EXPECT_EQ(first.outText(), QString());
    // Three books in two libraries make 3 × 2 = 6 lookups, and all 6 are checked on a first run.
    EXPECT_TRUE(first.err.contains(QStringLiteral("3 冊・6 件中 6 件を確認"))) << first.err.toStdString();

    // 三鷹's copy is back; 三鷹 bought 坊っちゃん; 調布's Tom went out, which is
    // kept but not told.
    ADayLater();
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出可"));
    // Mitaka had no holding of this book in the first run, so the expected line goes from 蔵書なし to
    // 蔵書あり.
    env.calil().Hold(kBotchan, kMitakaId, QStringLiteral("https://mitaka.example/2"), Building("蔵書あり"));
    env.calil().Hold(kTom, kChofuId, QStringLiteral("https://chofu.example/3"), Building("貸出中"));
    const CliOutcome second = Watch();
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // Each line is date, library, change, ISBN-13, an empty field and the URL, separated by tabs.
    QStringList lines = second.outText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << second.outText().toStdString();
    for (QString& line : lines)
        line = line.section(u'\t', 1); // the date is the run's
    // Sorting makes the comparison independent of the order in which the two changes are printed.
    lines.sort();
    // 4003101014 becomes 9784003101018: 978 plus the first nine digits 400310101, then the ISBN-13
    // check digit, whose weighted sum 62 leaves 2, so the digit is 10 − 2 = 8.
    EXPECT_EQ(lines, QStringList({QStringLiteral("三鷹市立図書館\t蔵書なし→蔵書あり\t9784003101018\t\thttps://mitaka.example/2"),
                                  QStringLiteral("三鷹市立図書館\t貸出中→貸出可\t9784101010137\t\thttps://mitaka.example/1")}));
    const TWatchRecord record = LoadWatchRecord(DefaultWatchRecordPath());
    // Both reported changes are kept in the record as unseen after the run.
    EXPECT_EQ(record.unseen.size(), 2u);
    EXPECT_EQ(record.lastExitStatus, 0);

    ADayLater();
    // Holdings are unchanged from the second run, so a change that was reported once is not
    // reported again.
    const CliOutcome third = Watch();
    EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
    EXPECT_EQ(third.outText(), QString());
}

TEST_F(CliWatch, ARunSoonAfterAnotherAsksNothingAgain)
{
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出中"));
    ASSERT_EQ(Watch().exitCode, 0);
    // Counted after the first run, so any lookup the second run makes would show up as a larger
    // count.
    const std::size_t requests = env.calil().checkRequests().size();
    const CliOutcome again = Watch();
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(env.calil().checkRequests().size(), requests);
    // No day has passed, so 0 of the 6 lookups are asked again.
    EXPECT_TRUE(again.err.contains(QStringLiteral("6 件中 0 件を確認"))) << again.err.toStdString();
}

TEST_F(CliWatch, WithNotifyEachChangeBecomesANoticeAndAMissingBusIsToldOnce)
{
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出中"));
    ASSERT_EQ(Watch().exitCode, 0);
    ADayLater();
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出可"));
    // Two changes for the same book: Mitaka becomes available and Chofu gains a holding, which
    // should give two notices.
    env.calil().Hold(kKokoro, kChofuId, QStringLiteral("https://chofu.example/1"), Building("蔵書あり"));

    // An empty address means dbus-daemon did not start or print its address.
    const PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("watch-notices"));
    FakeNotifications service;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    // Saved so the real session bus address can be restored after the runs that need a substitute.
    const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    const CliOutcome notified = Watch({QStringLiteral("--notify")});
    EXPECT_EQ(notified.exitCode, 0) << notified.err.toStdString();
    ASSERT_EQ(service.received.size(), 2) << notified.err.toStdString();
    // Both changes are for kKokoro, so the first notice's summary is its ISBN-13 whichever change
    // came first.
    EXPECT_EQ(service.received.front().summary, QStringLiteral("9784101010137"));
    EXPECT_EQ(service.received.front().hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quillmoor"));

    // The same changes once more, with no bus to tell them on.
    ADayLater();
    // Going back to on loan and then to available again, with a day between runs, gives exactly
    // one change to report in the last run.
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出中"));
    ASSERT_EQ(Watch().exitCode, 0);
    ADayLater();
    env.calil().Hold(kKokoro, kMitakaId, QStringLiteral("https://mitaka.example/1"), Building("貸出可"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const CliOutcome unheard = Watch({QStringLiteral("--notify")});
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    EXPECT_EQ(unheard.exitCode, 0) << unheard.err.toStdString();
    // The change is still printed on standard output even though no notice can be sent for it.
    EXPECT_EQ(unheard.outText().count(u'\n'), 1);
    // The failure to reach the bus is reported once for the run, not once per change.
    EXPECT_EQ(unheard.err.count(QStringLiteral("デスクトップの通知を送れ")), 1) << unheard.err.toStdString();
}
