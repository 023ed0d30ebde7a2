/*
 * End-to-end tests of searching library holdings through Calil. A CalilEnvironment supplies a
 * FakeCalil server, fake catalogues, a settings file and a cache folder, and the CalilSearch
 * fixture wires a TAppConfig, a TResultsTable and a RecordingFrontEnd into a TSearchDriver whose
 * TServiceClock can run faster than real time. Each test scripts the fake's answers, calls
 * ActionIsbnFindExecute, waits for IsSearching to turn false, then checks the requests the fake
 * recorded and the table, CSV, errors and notices. Timing checks divide Calil's intervals by the
 * clock factor, so a 2 s poll interval at factor 20 is 100 ms. The hourly budget lives in the
 * calil-budget file of the cache folder and is read back through Budget().
 */
#include "cache/lookup_cache.h"
#include "calil/calil_budget.h"
#include "pacing/service_clock.h"
#include "search/calil_search_thread.h"
#include "config/app_config.h"
#include "libraries/library_list.h"
#include "results/csv_writer.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "support/calil_environment.h"
#include "support/recording_front_end.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;

const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kFussa = QStringLiteral("福生市立図書館");
const QString kOsakaPref = QStringLiteral("大阪府立図書館");
const QString kMatsue = QStringLiteral("松江市立図書館");
const QString kChofu = QStringLiteral("調布市立中央図書館");
// The form a Calil library takes in the settings: system id, prefecture and display name,
// separated by colons. It is passed as calilLibraries to WriteSettings.
const QString kChofuStored = QStringLiteral("Tokyo_Chofu:東京都:調布市立中央図書館");
const QString kMitakaUrl = QStringLiteral("https://opac.example.mitaka/detail?id=0001");

// Same key pattern as in the parsing tests. Keys(3) gives 4000000000, 4000000001 and 4000000002.
QStringList Keys(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("4%1").arg(i, 9, 10, QChar(u'0')));
    return keys;
}

class CalilSearch : public ::testing::Test
{
protected:
    CalilEnvironment env;
    TAppConfig config;
    TResultsTable table;
    RecordingFrontEnd frontEnd;
    std::shared_ptr<const TServiceClock> clock;
    // The driver is constructed with references to config, table and frontEnd. Members are
    // destroyed in reverse order, so these are still alive while it shuts down.
    std::unique_ptr<TSearchDriver> driver; // last: goes first

    // Time runs `factor` times as fast for Calil's rules.
    void Prepare(const QStringList& libraries, double factor, bool withKey = true,
                 const QString& calilLibraries = QString())
    {
        // The environment writes a settings file with the libraries, with or without the app key,
        // and with any stored Calil libraries.
        config.Load(env.WriteSettings(libraries, withKey, calilLibraries));
        // Follow is separate so a test that loads config itself can still build the driver.
        Follow(factor);
    }
    void Follow(double factor)
    {
        table.SetConfig(config);
        table.UpdateColumns();
        // Assigning a new driver destroys the previous one first, so a test can search several
        // times with different settings.
        driver = std::make_unique<TSearchDriver>(config, table, frontEnd);
        // Amazon lookups are off, so only library answers are counted.
        driver->SetAmazonEnabled(false);
        // A factor of 1 keeps the real clock, which the cancel tests need in order to show a long
        // wait ending at once.
        clock = factor == 1 ? std::make_shared<TServiceClock>() : TServiceClock::Accelerated(factor);
        driver->SetServiceClock(clock);
    }
    // Polls IsSearching until it turns false or the timeout passes, by default 15 s.
    bool Finished(int timeoutMs = 15000)
    {
        return WaitUntil([this] { return !driver->IsSearching(); }, timeoutMs);
    }
    // The answer in the row of a key and the column of a library.
    const TLibraryAnswer* Answer(const QString& isbn, const QString& library) const
    {
        // Rows start at 1 and column 0 holds the key. The column is the first library column plus
        // the library's index among the configured names. If no row has the key, the result is
        // null.
        for (int row = 1; row <= int(table.Books().size()); ++row) {
            if (table.GetCellText(0, row) == isbn)
                return table.GetLibraryAnswer(table.FirstLibraryColumn() + int(config.GetLibraryNames().indexOf(library)), row);
        }
        return nullptr;
    }
    TCalilBudget Budget() const
    {
        // Opens the same file with the same app key as the driver, so a test can spend ahead of a
        // search or read what the search spent.
        return TCalilBudget(QDir(env.cacheFolder()).filePath(QStringLiteral("calil-budget")), FakeCalil::kAppKey,
                            clock);
    }
};

} // namespace

TEST_F(CalilSearch, PacksPairsIntoSessionsOfAHundredAndPollsEachNoSoonerThanTheInterval)
{
    const double factor = 20; // the 2 s become 100 ms
    // Every pair answers "running" twice before its real answer, which gives each session a start
    // and two polls.
    env.calil().SetRunningAnswers(2);
    const QStringList keys = Keys(40);
    // One book is held at Fussa with its own URL and a lent-out building. Every other pair is not
    // held.
    env.calil().Hold(keys[7], QStringLiteral("Tokyo_Fussa"), QStringLiteral("https://fussa.example/7"),
                     {{QStringLiteral("中央"), QStringLiteral("貸出中")}});
    Prepare({kMitaka, kFussa, kOsakaPref}, factor);

    driver->ActionIsbnFindExecute(keys);
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(frontEnd.errors.isEmpty()) << frontEnd.errors.join(u'\n').toStdString();
    // 40 books × 3 libraries = 120 answers.
    EXPECT_EQ(driver->DeliveredAnswers(), 120);
    EXPECT_EQ(driver->FailedLookups(), 0);

    // Two sessions for 120 pairs, none beyond a hundred, no pair asked twice.
    std::map<QString, std::vector<FakeCalil::Request>> sessions;
    std::set<std::pair<QString, QString>> pairs;
    for (const FakeCalil::Request& request : env.calil().checkRequests()) {
        EXPECT_EQ(request.appKey, FakeCalil::kAppKey);
        sessions[request.session].push_back(request);
        // Only a start carries books and systems; a poll names just its session, so pairs are
        // counted from the starts.
        if (!request.start)
            continue;
        EXPECT_LE(request.Pairs(), 100);
        for (const QString& isbn : request.isbns) {
            for (const QString& system : request.systemIds)
                EXPECT_TRUE(pairs.insert({isbn, system}).second) << isbn.toStdString();
        }
    }
    EXPECT_EQ(pairs.size(), 120u);
    // 120 pairs at most a hundred per session need two sessions.
    ASSERT_EQ(sessions.size(), 2u);
    // Each session: its start, then two polls, each at least the interval
    // after the request before it.
    const auto interval = std::chrono::milliseconds(qint64(kCalilPollIntervalMs / factor));
    for (const auto& [id, requests] : sessions) {
        ASSERT_EQ(requests.size(), 3u) << id.toStdString();
        EXPECT_TRUE(requests[0].start);
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_GE(requests[i].at - requests[i - 1].at, interval) << id.toStdString() << " poll " << i;
    }

    const TLibraryAnswer* held = Answer(keys[7], kFussa);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Url, QStringLiteral("https://fussa.example/7"));
    EXPECT_EQ(held->Status, QStringLiteral("貸出中"));
    EXPECT_EQ(Answer(keys[8], kFussa)->CellText(), QStringLiteral("×"));
    EXPECT_EQ(Answer(keys[39], kOsakaPref)->CellText(), QStringLiteral("×"));
    // With a key the built-ins go through Calil, not their catalogues.
    EXPECT_EQ(env.catalogue(CatalogueKind::Fussa).requestCount(), 0);
}

TEST_F(CalilSearch, DeliversEachPairIntoItsRowAndColumnAsSoonAsCalilHasIt)
{
    // Every reply is wrapped as JSONP, so delivery goes through the callback-stripping path.
    env.calil().SetAlwaysJsonp(true);
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Mitaka"), kMitakaUrl,
                     {{QStringLiteral("本館"), QStringLiteral("貸出中")}, {QStringLiteral("三鷹駅前"), QStringLiteral("貸出可")}});
    // 大阪府立 is still being asked when 三鷹 is done, and then fails for one book.
    env.calil().SetRunningAnswers(kKokoro, QStringLiteral("Osaka_Pref"), 3);
    env.calil().SetRunningAnswers(kBotchan, QStringLiteral("Osaka_Pref"), 3);
    // Once Osaka_Pref has run, kKokoro's pair there ends with "Error".
    env.calil().SetStatus(kKokoro, QStringLiteral("Osaka_Pref"), QStringLiteral("Error"));
    // The fake holds every answer after the first two until Release, which lets the table be
    // checked mid-search.
    env.calil().HoldAnswersAfter(2); // the start's answer and the first poll's
    // The configured order puts Osaka in column 6 and Mitaka in column 7. Column 5 is the summary.
    Prepare({kOsakaPref, kMitaka}, 50);

    // The hyphenated 978 form of kKokoro is entered. The CSV below shows its row under the
    // 10-digit key 4101010137.
    driver->ActionIsbnFindExecute({QStringLiteral("978-4-10-101013-7"), kBotchan});
    // The summary column stands before the libraries.
    ASSERT_TRUE(WaitUntil([&] { return table.GetLibraryAnswer(7, 1) != nullptr && table.GetLibraryAnswer(7, 2) != nullptr; }));
    // The Mitaka cell shows the record URL, and its status is the best of the two buildings.
    EXPECT_EQ(table.GetCellText(7, 1), kMitakaUrl);
    EXPECT_EQ(table.GetLibraryAnswer(7, 1)->Status, QStringLiteral("貸出可"));
    EXPECT_EQ(table.GetCellText(7, 2), QStringLiteral("×"));
    // Osaka is still running for both books, so neither cell holds an answer yet.
    EXPECT_EQ(table.GetLibraryAnswer(6, 1), nullptr);
    EXPECT_EQ(table.GetLibraryAnswer(6, 2), nullptr);
    // Held somewhere: told at once; held nowhere yet: not known while 大阪府立 is asked.
    EXPECT_EQ(table.GetCellText(5, 1), QStringLiteral("貸出可: 三鷹市立図書館"));
    // A book held nowhere so far is left blank until every library has answered.
    EXPECT_EQ(table.GetCellText(5, 2), QString());
    EXPECT_TRUE(driver->IsSearching());

    env.calil().Release();
    ASSERT_TRUE(Finished());
    // After the release, the failed pair reads エラー and the other reads ×. With no building holding
    // kBotchan, its summary becomes 蔵書なし.
    EXPECT_EQ(table.GetCellText(6, 1), QStringLiteral("エラー"));
    EXPECT_EQ(table.GetCellText(6, 2), QStringLiteral("×"));
    EXPECT_EQ(table.GetCellText(5, 2), QStringLiteral("蔵書なし"));
    // One failed pair gives one error, reported under カーリル and naming the Osaka library.
    EXPECT_EQ(driver->FailedLookups(), 1);
    ASSERT_EQ(frontEnd.errors.size(), 1);
    EXPECT_EQ(frontEnd.libraries.first(), QStringLiteral("カーリル"));
    EXPECT_TRUE(frontEnd.errors.first().contains(kOsakaPref));

    // The export: a status column right after each library asked through
    // Calil, also when the key is taken away after the search.
    config.SetCalilAppKey(QString());
    const QStringList lines = CsvTextOf(table).split(QStringLiteral("\r\n"));
    // The header has the fixed columns, then the summary column 借りられる所, then each library followed
    // by its (状態) column.
    EXPECT_EQ(lines[0], QStringLiteral("ISBN,書名,金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,大阪府立図書館,大阪府立図書館(状態),"
                                       "三鷹市立図書館,三鷹市立図書館(状態)"));
    // A failed pair leaves its status column empty. The held Mitaka pair exports its URL and 貸出可.
    EXPECT_EQ(lines[1], QStringLiteral("4101010137,,,,,\"貸出可: 三鷹市立図書館\",エラー,,%1,貸出可").arg(kMitakaUrl));
    EXPECT_EQ(lines[2], QStringLiteral("4003101014,,,,,蔵書なし,×,,×,"));
}

// 150 books × 2 libraries = 300 pairs, which means three sessions.
TEST_F(CalilSearch, TheRequestsOfTheOpenSessionsAreInFlightTogether)
{
    env.calil().SetRunningAnswers(2); // the start and the first poll: running
    // No answer goes out until the test lets it through.
    env.calil().HoldAnswersAfter(0);
    Prepare({kMitaka, kFussa}, 20);
    driver->ActionIsbnFindExecute(Keys(150)); // 300 pairs: three sessions

    // Every start goes out while none is answered yet ...
    ASSERT_TRUE(env.calil().WaitForCheckRequests(3, 10s));
    std::vector<FakeCalil::Request> requests = env.calil().checkRequests();
    ASSERT_EQ(requests.size(), 3u);
    for (const FakeCalil::Request& request : requests)
        EXPECT_TRUE(request.start);
    // ... and so does every session's first poll.
    env.calil().HoldAnswersAfter(3);
    ASSERT_TRUE(env.calil().WaitForCheckRequests(6, 10s));
    requests = env.calil().checkRequests();
    std::set<QString> polled;
    for (size_t i = 3; i < requests.size(); ++i) {
        EXPECT_FALSE(requests[i].start);
        polled.insert(requests[i].session);
    }
    EXPECT_EQ(polled.size(), 3u);

    env.calil().Release();
    ASSERT_TRUE(Finished());
    // 9 requests: each of the 3 sessions sends a start and two polls.
    EXPECT_EQ(env.calil().checkRequestCount(), 9);
    EXPECT_EQ(driver->DeliveredAnswers(), 300);
    EXPECT_EQ(driver->FailedLookups(), 0);
}

TEST_F(CalilSearch, SessionsSideBySideArePolledNoSoonerThanTheIntervalAfterTheirLastAnswer)
{
    const double factor = 20; // the 2 s become 100 ms
    // Answers slower than nothing: the interval counts from each answer,
    // not from its request.
    env.calil().SetAnswerDelay(60ms);
    // Three running answers give each session a start and three polls, four requests in all.
    env.calil().SetRunningAnswers(3);
    Prepare({kMitaka, kFussa}, factor);
    driver->ActionIsbnFindExecute(Keys(150));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(driver->DeliveredAnswers(), 300);

    std::map<QString, std::vector<FakeCalil::Request>> sessions;
    for (const FakeCalil::Request& request : env.calil().checkRequests())
        sessions[request.session].push_back(request);
    ASSERT_EQ(sessions.size(), 3u);
    // Within the clock's rounding, a thousandth of the interval.
    const auto interval = std::chrono::milliseconds(qint64(kCalilPollIntervalMs / factor)) - 1ms;
    for (const auto& [id, requests] : sessions) {
        ASSERT_EQ(requests.size(), 4u) << id.toStdString();
        // The gap is measured from the previous request's answeredAt, not from its send time.
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_GE(requests[i].at - requests[i - 1].answeredAt, interval) << id.toStdString() << " poll " << i;
    }
}

TEST_F(CalilSearch, AStopEndsEverySessionAndDropsTheAnswersStillUnderWay)
{
    // Set up so that the polls, once released, would deliver answers that the stop must discard.
    env.calil().SetRunningAnswers(2); // the first polls would complete every pair
    // The three starts are answered and everything after them is held.
    env.calil().HoldAnswersAfter(3);
    Prepare({kMitaka, kFussa}, 20);
    driver->ActionIsbnFindExecute(Keys(150));
    // 6 requests: the 3 starts and the 3 held first polls.
    ASSERT_TRUE(env.calil().WaitForCheckRequests(6, 10s)); // three polls held

    // The stop comes while the polls are held. Release then lets their answers return after the
    // search has ended.
    driver->ActionIsbnSearchCancelExecute();
    env.calil().Release();
    ASSERT_TRUE(Finished(5000));
    EXPECT_EQ(driver->DeliveredAnswers(), 0);
    EXPECT_TRUE(frontEnd.errors.isEmpty());
    EXPECT_EQ(frontEnd.notices.value(frontEnd.notices.size() - 1), QString());
    // Nothing more is sent once the sessions' next polls were due.
    QThread::msleep(3 * kCalilPollIntervalMs / 20);
    EXPECT_EQ(env.calil().checkRequestCount(), 6);
}

TEST_F(CalilSearch, AFailedRequestIsReportedOnceAndFailsEveryPairItCarried)
{
    // Every /check request is answered with status 500.
    env.calil().FailChecksWithStatus(500);
    Prepare({kMitaka, kFussa}, 50);
    driver->ActionIsbnFindExecute(Keys(5));
    ASSERT_TRUE(Finished());
    ASSERT_EQ(frontEnd.errors.size(), 1);
    EXPECT_TRUE(frontEnd.errors.first().contains(QStringLiteral("500"))) << frontEnd.errors.first().toStdString();
    // 5 books × 2 libraries = 10 failed pairs, yet only one error is reported.
    EXPECT_EQ(driver->FailedLookups(), 10);
    for (const QString& key : Keys(5)) {
        EXPECT_TRUE(Answer(key, kMitaka)->IsFailure());
        EXPECT_TRUE(Answer(key, kFussa)->Message.contains(QStringLiteral("500")));
    }
    EXPECT_EQ(env.calil().checkRequestCount(), 1); // not a busy answer: not asked again
}

// Statuses in the order they are sent: the start is refused with 429, the retried start is
// answered (0), and the first poll is refused twice with 503 before it is answered. Each refusal
// asks for 30 s.
TEST_F(CalilSearch, ABusyCalilIsWaitedForAsItAsksAndTheSearchGoesOn)
{
    const double factor = 100; // the 30 s Calil asks for become 300 ms
    // The start is refused once; the first poll twice.
    env.calil().AnswerBusy(QStringLiteral("/check"), {429, 0, 503, 503}, QStringLiteral("30"));
    Prepare({kMitaka}, factor);
    driver->ActionIsbnFindExecute(Keys(3));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(frontEnd.errors.isEmpty()) << frontEnd.errors.join(u'\n').toStdString();
    EXPECT_EQ(driver->DeliveredAnswers(), 3);
    EXPECT_EQ(driver->FailedLookups(), 0);

    const std::vector<FakeCalil::Request> requests = env.calil().checkRequests();
    // 5 requests in all: 2 starts and 3 polls.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_TRUE(requests[0].start && requests[1].start);
    // The retried start carries the same books as the refused one.
    EXPECT_EQ(requests[1].isbns, requests[0].isbns);
    const auto asked = std::chrono::milliseconds(qint64(30'000 / factor));
    // After each refusal the next request waits at least the 30 s asked for, which is 300 ms at
    // this factor.
    for (const size_t refused : {0u, 2u, 3u})
        EXPECT_GE(requests[refused + 1].at - requests[refused].at, asked) << "after request " << refused;
    // A start sent twice counts twice toward the hour.
    EXPECT_EQ(Budget().Left(), kCalilRequestsPerHour - 6);

    // One waiting notice per refusal.
    const QStringList waiting = frontEnd.notices.filter(QStringLiteral("カーリルの混雑のため "));
    ASSERT_EQ(waiting.size(), 3);
    EXPECT_TRUE(waiting.first().endsWith(QStringLiteral(" まで待機中")));
    EXPECT_EQ(frontEnd.notices.last(), QString());
}

TEST_F(CalilSearch, ABusyAnswerHoldsBackTheRequestsOfEverySession)
{
    const double factor = 100; // Calil's 30 s become 300 ms, its 2 s 20 ms
    // The 50 ms delay makes the two sessions' first polls meet at the fake, so one refusal must
    // hold back both.
    env.calil().SetAnswerDelay(50ms); // the first polls of both sessions meet at Calil
    env.calil().SetRunningAnswers(4);
    // The third request is refused with 503 and a request to wait 30 s.
    env.calil().AnswerBusy(QStringLiteral("/check"), {0, 0, 503}, QStringLiteral("30"));
    Prepare({kMitaka, kFussa}, factor);
    driver->ActionIsbnFindExecute(Keys(100)); // two sessions
    ASSERT_TRUE(Finished());
    EXPECT_EQ(driver->DeliveredAnswers(), 200);
    EXPECT_EQ(driver->FailedLookups(), 0);

    const std::vector<FakeCalil::Request> requests = env.calil().checkRequests();
    const auto busy = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.status == 503; });
    ASSERT_NE(busy, requests.end());
    // Whichever session asked, neither asks again before Calil said.
    const auto asked = std::chrono::milliseconds(qint64(30'000 / factor)) - 1ms;
    for (const FakeCalil::Request& request : requests) {
        // Every request sent after the refusal was answered waits the full 300 ms, whichever
        // session sent it.
        if (request.at > busy->answeredAt) {
            EXPECT_GE(request.at - busy->answeredAt, asked) << request.session.toStdString();
        }
    }
    EXPECT_EQ(requests.size(), 11u); // two starts, four polls each, one asked again
}

TEST_F(CalilSearch, ARequestStillBusyAtTheThirdTryFailsAndFailsEveryPairItCarried)
{
    // Every request is refused as busy, so the retries run out.
    env.calil().FailChecksWithStatus(503);
    // At factor 200 the waits of 5 s and 15 s between the three tries become 25 ms and 75 ms.
    Prepare({kMitaka, kFussa}, 200); // the waits of 5 s and 15 s take 100 ms
    driver->ActionIsbnFindExecute(Keys(5));
    ASSERT_TRUE(Finished());
    // Three tries and no more.
    EXPECT_EQ(env.calil().checkRequestCount(), 3);
    ASSERT_EQ(frontEnd.errors.size(), 1);
    EXPECT_TRUE(frontEnd.errors.first().contains(QStringLiteral("503"))) << frontEnd.errors.first().toStdString();
    // The failure spreads to all 10 pairs the start carried.
    EXPECT_EQ(driver->FailedLookups(), 10);
    EXPECT_TRUE(Answer(Keys(5).last(), kFussa)->Message.contains(QStringLiteral("503")));
}

TEST_F(CalilSearch, StopEndsTheWaitForABusyCalilAtOnce)
{
    // A refusal that asks for 600 s. On the real clock that wait would outlast the test.
    env.calil().FailChecksWithStatus(429, QStringLiteral("600"));
    Prepare({kMitaka}, 1); // the real clock: ten minutes to wait
    driver->ActionIsbnFindExecute(Keys(3));
    // The cancel comes once the waiting notice shows the driver is inside the wait.
    ASSERT_TRUE(WaitUntil([&] { return !frontEnd.notices.filter(QStringLiteral("カーリルの混雑のため ")).isEmpty(); }));
    driver->ActionIsbnSearchCancelExecute();
    ASSERT_TRUE(Finished(5000));
    // Only the refused start was sent, and no retry follows the stop.
    EXPECT_EQ(env.calil().checkRequestCount(), 1);
    EXPECT_TRUE(frontEnd.errors.isEmpty());
    EXPECT_EQ(frontEnd.notices.last(), QString());
    EXPECT_EQ(driver->DeliveredAnswers(), 0);
}

TEST_F(CalilSearch, ASessionThatNeverEndsIsGivenUpAfterFiveMinutes)
{
    // At factor 600 the five-minute limit of 300000 ms lasts 500 ms.
    const double factor = 600; // five minutes take half a second
    // The pairs stay running for as long as the test runs, so only the time limit ends the
    // session.
    env.calil().SetRunningAnswers(1'000'000);
    Prepare({kMitaka, kFussa}, factor);
    driver->ActionIsbnFindExecute(Keys(3));
    ASSERT_TRUE(Finished());
    // The whole session gives one error, kUnfinished.
    ASSERT_EQ(frontEnd.errors, QStringList{TCalilSearchThread::kUnfinished});
    // 3 books × 2 libraries = 6 failed pairs.
    EXPECT_EQ(driver->FailedLookups(), 6);
    for (const QString& key : Keys(3)) {
        for (const QString& library : {kMitaka, kFussa}) {
            EXPECT_TRUE(Answer(key, library)->IsFailure());
            EXPECT_EQ(Answer(key, library)->Message, TCalilSearchThread::kUnfinished);
        }
    }
    // Polled for the five minutes at Calil's pace, and then no more.
    const std::vector<FakeCalil::Request> requests = env.calil().checkRequests();
    // The first and last requests must be at least the scaled session limit apart.
    EXPECT_GE(requests.back().at - requests.front().at,
              std::chrono::microseconds(qint64(kCalilSessionLimitMs * 1000 / factor)));
    // The limit divided by the interval, plus two, bounds the request count. For five minutes at 2
    // s that is 152.
    EXPECT_LE(requests.size(), size_t(kCalilSessionLimitMs / kCalilPollIntervalMs + 2));
}

TEST_F(CalilSearch, TheHourlyBudgetStopsAtItsLimitSaysUntilWhenAndResumes)
{
    // At factor 3600 the budget window of an hour lasts a second.
    const double factor = 3600; // an hour takes a second
    Prepare({kMitaka, kFussa, kOsakaPref}, factor);
    // The time is taken before spending, so the second start can be measured against the moment
    // those requests entered the hour.
    const auto spentAt = std::chrono::steady_clock::now();
    // With a thousand per hour, as the budget tests show (600 spent, then 400 more taken), 50 are
    // left.
    EXPECT_EQ(Budget().Spend([](int) { return 950; }), 950); // another run spent them

    driver->ActionIsbnFindExecute(Keys(40));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(driver->DeliveredAnswers(), 120);
    EXPECT_EQ(driver->FailedLookups(), 0);

    const std::vector<FakeCalil::Request> requests = env.calil().checkRequests();
    std::vector<FakeCalil::Request> starts;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(starts), [](const auto& r) { return r.start; });
    ASSERT_GE(starts.size(), 2u);
    // What was left went out at once, whole books only; the rest after the
    // earlier requests had left the hour.
    EXPECT_EQ(starts[0].Pairs(), 48);
    const auto window = std::chrono::microseconds(qint64(kCalilBudgetWindowMs * 1000 / factor));
    // The next start waits until the 950 have left the window. A millisecond is allowed for
    // rounding.
    EXPECT_GE(starts[1].at - spentAt, window - 1ms);
    int total = 0;
    for (const auto& start : starts)
        total += start.Pairs();
    // Every one of the 120 pairs is started exactly once, across all starts.
    EXPECT_EQ(total, 120);

    ASSERT_GE(frontEnd.notices.size(), 2);
    // The budget wait is announced with its end time.
    const QStringList waiting = frontEnd.notices.filter(QStringLiteral("カーリルの上限のため "));
    ASSERT_FALSE(waiting.isEmpty());
    EXPECT_TRUE(waiting.first().endsWith(QStringLiteral(" まで待機中"))) << waiting.first().toStdString();
    EXPECT_EQ(frontEnd.notices.last(), QString()); // gone when it goes on
}

TEST_F(CalilSearch, CancelEndsTheWaitForTheBudgetAtOnce)
{
    // On the real clock, the spent budget would make the search wait most of an hour.
    Prepare({kMitaka}, 1); // the real clock: a wait of most of an hour
    // Spends whatever is left, leaving the driver nothing.
    Budget().Spend([](int left) { return left; });
    driver->ActionIsbnFindExecute(Keys(3));
    // The cancel comes once the wait has been announced.
    ASSERT_TRUE(WaitUntil([&] { return !frontEnd.notices.filter(QStringLiteral("まで待機中")).isEmpty(); }));
    EXPECT_TRUE(frontEnd.notices.last().startsWith(QStringLiteral("カーリルの上限のため ")));

    QElapsedTimer cancelled;
    cancelled.start();
    driver->ActionIsbnSearchCancelExecute();
    ASSERT_TRUE(Finished(2000));
    // The search must end within a second of the cancel, well short of the budget wait.
    EXPECT_LT(cancelled.elapsed(), 1000);
    // No request went out during the wait.
    EXPECT_EQ(env.calil().checkRequestCount(), 0);
    EXPECT_EQ(frontEnd.notices.last(), QString());
    EXPECT_EQ(driver->DeliveredAnswers(), 0);
}

TEST_F(CalilSearch, WithoutAKeyTheBuiltInsAskTheirCataloguesAsBefore)
{
    // The Mitaka catalogue holds kKokoro under the given query. Matsue holds nothing.
    env.catalogue(CatalogueKind::Mitaka).Hold(kKokoro, {QStringLiteral("NUM=42&CTG=1")});
    Prepare({kMitaka, kMatsue}, 1, false);
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    // Without a key, each built-in catalogue is asked once per book, 2 books each.
    EXPECT_EQ(env.catalogue(CatalogueKind::Mitaka).requestCount(), 2);
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 2);
    EXPECT_EQ(env.calil().checkRequestCount(), 0);
    EXPECT_TRUE(env.calil().libraryRequests().isEmpty());
    // The cell shows the catalogue's detail URL. A catalogue answer carries no lending status.
    EXPECT_EQ(table.GetCellText(5, 1), env.catalogue(CatalogueKind::Mitaka).DetailUrlFor(kKokoro));
    EXPECT_EQ(table.GetLibraryAnswer(5, 1)->Status, QString());
    // With no Calil answers, the export has neither the summary column nor status columns.
    EXPECT_TRUE(CsvTextOf(table).startsWith(QStringLiteral("ISBN,書名,金額,発売日,ﾗﾝｷﾝｸﾞ,三鷹市立図書館,松江市立図書館\r\n")));
    // A keyless search never creates the cache folder, so no budget file is written either.
    EXPECT_FALSE(QDir(env.cacheFolder()).exists());
}

TEST_F(CalilSearch, ASelectionOfCalilSystemsSurvivesARestartWithoutTheNetwork)
{
    const QString file = env.WriteSettings({kMitaka});
    {
        TAppConfig before;
        before.Load(file);
        // The key is left in place here. What is checked is that the stored library comes back
        // without asking Calil.
        ASSERT_TRUE(before.GetLibraryList()->AddCalilLibrary(kChofu, QStringLiteral("東京都"), QStringLiteral("Tokyo_Chofu")));
        // Chofu comes first, so it takes column 6 and Mitaka column 7.
        before.SetLibraryNames({kChofu, kMitaka});
        before.Save(file);
    }
    config.Load(file);
    EXPECT_EQ(config.GetLibraryNames(), QStringList({kChofu, kMitaka}));
    const TLibraryRecord* chofu = config.GetLibraryList()->FindRecord(kChofu);
    ASSERT_NE(chofu, nullptr);
    EXPECT_EQ(chofu->CalilSystemId, QStringLiteral("Tokyo_Chofu"));
    EXPECT_EQ(chofu->Prefecture, QStringLiteral("東京都"));
    // The restored record carries its id and prefecture from the settings alone; no library list
    // was requested.
    EXPECT_TRUE(env.calil().libraryRequests().isEmpty());

    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Chofu"), QStringLiteral("https://chofu.example/1"),
                     {{QStringLiteral("中央"), QStringLiteral("蔵書あり")}});
    // Builds the driver on the config loaded above rather than loading it again.
    Follow(50);
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(table.GetCellText(6, 1), QStringLiteral("https://chofu.example/1"));
    EXPECT_EQ(table.GetLibraryAnswer(6, 1)->Status, QStringLiteral("蔵書あり"));
    // Mitaka, asked through Calil, does not hold the book.
    EXPECT_EQ(table.GetCellText(7, 1), QStringLiteral("×"));
    EXPECT_TRUE(env.calil().libraryRequests().isEmpty());
}

TEST_F(CalilSearch, ALibraryKnownThroughCalilOnlyFailsWithoutAKeyAndSaysWhy)
{
    // Without a key, and with Chofu known only from the stored Calil entry.
    Prepare({kChofu, kMitaka}, 1, false, kChofuStored);
    ASSERT_EQ(config.GetLibraryNames(), QStringList({kChofu, kMitaka}));
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    ASSERT_EQ(frontEnd.errors.size(), 1);
    // The error names both the missing application key and the library that needs it.
    EXPECT_TRUE(frontEnd.errors.first().contains(QStringLiteral("アプリケーションキー")));
    EXPECT_TRUE(frontEnd.errors.first().contains(kChofu));
    // A failure never reads as not held, in the summary neither.
    EXPECT_EQ(table.GetCellText(6, 1), QStringLiteral("エラー"));
    EXPECT_EQ(table.GetCellText(6, 2), QStringLiteral("エラー"));
    // The summary shows エラー rather than 蔵書なし because one library could not be asked.
    EXPECT_EQ(table.GetCellText(5, 1), QStringLiteral("エラー"));
    // The built-in Mitaka is still asked through its catalogue, once for each of the 2 books.
    EXPECT_EQ(env.catalogue(CatalogueKind::Mitaka).requestCount(), 2);
    EXPECT_EQ(env.calil().checkRequestCount(), 0);
}

TEST_F(CalilSearch, MatsueIsAskedUnderTheIdThatCalilsListGivesIt)
{
    // The fake's list for 島根県 gives Matsue's primary building under the id Shimane_Matsue2. The
    // search must take the id from this list.
    env.calil().AddBuilding(QStringLiteral("島根県"), QStringLiteral("Shimane_Matsue2"), QStringLiteral("島根県松江市"),
                            QStringLiteral("松江市立中央図書館"), true);
    env.calil().Hold(kKokoro, QStringLiteral("Shimane_Matsue2"), QStringLiteral("https://matsue.example/1"), {});
    Prepare({kMatsue}, 50);
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    ASSERT_GE(env.calil().checkRequestCount(), 1);
    // The check asks under the id from the list, and only that id.
    EXPECT_EQ(env.calil().checkRequests().front().systemIds, QStringList({QStringLiteral("Shimane_Matsue2")}));
    EXPECT_EQ(table.GetCellText(6, 1), QStringLiteral("https://matsue.example/1"));
    // The prefecture's list was requested exactly once.
    EXPECT_EQ(env.calil().libraryRequests(), QStringList({QStringLiteral("島根県")}));

    // The list is kept: the next search asks for it no more.
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(env.calil().libraryRequests().size(), 1);
}

TEST_F(CalilSearch, ABusyLibraryListIsWaitedForAndAskedAgain)
{
    env.calil().AddBuilding(QStringLiteral("島根県"), QStringLiteral("Shimane_Matsue2"), QStringLiteral("島根県松江市"),
                            QStringLiteral("松江市立中央図書館"), true);
    // The first /library request is refused with 503; the retry is answered.
    env.calil().AnswerBusy(QStringLiteral("/library"), {503});
    Prepare({kMatsue}, 200);
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    // The same prefecture is asked for twice: the refusal and the retry.
    EXPECT_EQ(env.calil().libraryRequests(), QStringList(2, QStringLiteral("島根県")));
    ASSERT_GE(env.calil().checkRequestCount(), 1);
    EXPECT_EQ(env.calil().checkRequests().front().systemIds, QStringList({QStringLiteral("Shimane_Matsue2")}));
    EXPECT_FALSE(frontEnd.notices.filter(QStringLiteral("カーリルの混雑のため ")).isEmpty());
}

TEST_F(CalilSearch, A979BookIsAskedByItsThirteenDigitsAndAnsweredInItsRow)
{
    // A 979 ISBN has no 10-digit form, so the key stays at 13 digits.
    const QString score = QStringLiteral("9791234567896");
    env.calil().Hold(score, QStringLiteral("Tokyo_Mitaka"), kMitakaUrl, {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
    Prepare({kMitaka}, 50);

    driver->ActionIsbnFindExecute({QStringLiteral("979-1-234567-89-6")});
    ASSERT_TRUE(Finished());
    ASSERT_FALSE(env.calil().checkRequests().empty());
    EXPECT_EQ(env.calil().checkRequests().front().isbns, QStringList({score}));
    // The row shows the 13-digit key without hyphens.
    EXPECT_EQ(table.GetCellText(0, 1), score);
    const int mitaka = table.FirstLibraryColumn();
    EXPECT_EQ(table.GetCellText(mitaka, 1), kMitakaUrl);
    ASSERT_NE(table.GetLibraryAnswer(mitaka, 1), nullptr);
    EXPECT_EQ(table.GetLibraryAnswer(mitaka, 1)->Status, QStringLiteral("貸出可"));
}

TEST_F(CalilSearch, WithACacheOneWorkerAsksOnlyWhatNoLibraryOfItKnows)
{
    // The lookup cache is a local of the test, created in the environment's cache folder, and
    // outlives each driver that the searches below build.
    TLookupCache cache(QDir(env.cacheFolder()).filePath(QStringLiteral("lookups.sqlite")));
    const QStringList keys = Keys(6);
    // Each search builds a new driver through Prepare but keeps the same cache.
    const auto search = [&](const QStringList& libraries, const QStringList& list) {
        Prepare(libraries, 50);
        driver->SetLookupCache(&cache);
        driver->ActionIsbnFindExecute(list);
        ASSERT_TRUE(Finished());
        // Every expected answer arrives, whether it came from the cache or from Calil.
        EXPECT_EQ(driver->DeliveredAnswers(), driver->ExpectedAnswers());
    };
    // The first two searches fill the cache: books 0 to 2 for both libraries, then books 0 to 5
    // for Mitaka alone.
    search({kMitaka, kFussa}, keys.mid(0, 3));
    search({kMitaka}, keys);
    // Requests before this mark belong to the first two searches.
    const size_t before = env.calil().checkRequests().size();

    // 三鷹 knows every book, 福生 half of them.
    search({kMitaka, kFussa}, keys);
    // Only the pairs sent by the third search are collected.
    const std::vector<FakeCalil::Request> requests = env.calil().checkRequests();
    std::set<std::pair<QString, QString>> pairs;
    for (size_t i = before; i < requests.size(); ++i) {
        for (const QString& isbn : requests[i].isbns) {
            for (const QString& system : requests[i].systemIds)
                pairs.insert({isbn, system});
        }
    }
    const QString fussa = QStringLiteral("Tokyo_Fussa");
    // Only Fussa for books 3 to 5 is new. Everything else is answered from the cache.
    EXPECT_EQ(pairs, (std::set<std::pair<QString, QString>>{{keys[3], fussa}, {keys[4], fussa}, {keys[5], fussa}}));
    // 6 books × 2 libraries = 12, counting the cached answers.
    EXPECT_EQ(driver->DeliveredAnswers(), 12);
    EXPECT_EQ(Answer(keys[5], kFussa)->CellText(), QStringLiteral("×"));
    // The Mitaka cell of the sixth row carries a valid fetched time.
    EXPECT_TRUE(table.GetCellFetched(table.FirstLibraryColumn(), 6).isValid());
    // The driver writes into the cache as it runs. It is reset before the local cache object is
    // destroyed at the end of the test body.
    driver.reset(); // it writes into the cache as it goes
}
