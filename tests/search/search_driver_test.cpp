/*
 * Tests the search driver end to end against fake catalogues and a fake bookseller: which rows a
 * list of lines produces, which requests go out, what the results table and front end show, and
 * how the Find, Clear and Cancel commands are enabled while a search runs, after cancelling and
 * after shutdown. Each test sets the fakes' holdings or failures first, then calls the fixture's
 * Prepare with the libraries to configure, starts a search and waits with Finished. Results are
 * read by column: 0 ISBN, 1 title, 2 amount, 3 release date, 4 ranking, then one column per
 * library in the order given to Prepare, as the CSV header in the first test shows.
 */
#include "config/app_config.h"
#include "results/csv_writer.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "support/search_driver_fixture.h"
#include "support/wait_until.h"
#include "util/error.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kRanking = QStringLiteral("4061313592");
const QString kMatsue = QStringLiteral("松江市立図書館");
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kOsakashi = QStringLiteral("大阪市立図書館");

class SearchDriverTest : public SearchDriverFixture
{
protected:
    // Every test starts with the sample books in the bookseller; holdings are set per test before
    // Prepare.
    void SetUp() override { env.bookseller().AddBooks(FakeBookseller::SampleBooks()); }

    // find, clear, cancel
    std::tuple<bool, bool, bool> Commands() const
    {
        // Ordered as find, clear, cancel, matching the two states below.
        return {driver->IsFindEnabled(), driver->IsClearEnabled(), driver->IsCancelEnabled()};
    }
    // At rest Find and Clear are on and Cancel off; while searching the reverse.
    static constexpr std::tuple<bool, bool, bool> kAtRest{true, true, false};
    static constexpr std::tuple<bool, bool, bool> kSearching{false, false, true};
};

} // namespace

TEST_F(SearchDriverTest, FillsEveryRowFromEveryCatalogueAndTheBookseller)
{
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
    env.catalogue(CatalogueKind::Mitaka).Hold(kBotchan, {QStringLiteral("NUM=42&CTG=1")});
    env.catalogue(CatalogueKind::Osakashi).Hold(kKokoro, {QStringLiteral("ID=9&amp;KEY=1")});
    Prepare({kMatsue, kMitaka, kOsakashi});
    QSignalSpy finished(driver.get(), &TSearchDriver::SearchFinished);

    // Four lines: a hyphenated ISBN-13, a hyphenated ISBN-10, a line too short to be an ISBN, and
    // an ISBN-10 behind an "ISBN " prefix.
    driver->ActionIsbnFindExecute({QStringLiteral("978-4-10-101013-7"), QStringLiteral("4-00-310101-4"),
                                   QStringLiteral("short"), QStringLiteral("ISBN 4061313592")});
    EXPECT_EQ(Commands(), kSearching);
    // The short line gets no row, so three rows each await three libraries plus the bookseller: 3
    // × 4 = 12.
    EXPECT_EQ(driver->ExpectedAnswers(), 3 * 4);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(driver->DeliveredAnswers(), 12);
    EXPECT_TRUE(frontEnd.errors.isEmpty());

    // Row 0 plus the three accepted lines.
    ASSERT_EQ(table.GridRowCount(), 4);
    // The ISBN-13 line is shown in its 10-digit form.
    EXPECT_EQ(table.GetCellText(0, 1), kKokoro);
    // Title and amount cells end with a space.
    EXPECT_EQ(table.GetCellText(1, 1), QStringLiteral("こころ (新潮文庫) "));
    EXPECT_EQ(table.GetCellText(2, 1), QStringLiteral("432 "));
    EXPECT_EQ(table.GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kKokoro));
    // Mitaka holds only Botchan, so Kokoro shows × there.
    EXPECT_EQ(table.GetCellText(6, 1), QStringLiteral("×"));
    EXPECT_EQ(table.GetCellText(7, 1), env.catalogue(CatalogueKind::Osakashi).DetailUrlFor(kKokoro));
    EXPECT_EQ(table.GetCellText(6, 2), env.catalogue(CatalogueKind::Mitaka).DetailUrlFor(kBotchan));
    EXPECT_EQ(table.GetCellText(5, 3), QStringLiteral("×"));
    EXPECT_EQ(table.GetCellText(4, 3), QStringLiteral("7 "));

    // The export shows the same table.
    const QString csv = CsvTextOf(table);
    // Library columns follow the order given to Prepare, and rows end with CRLF.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,松江市立図書館,三鷹市立図書館,大阪市立図書館\r\n")))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("4003101014,\"坊っちゃん (岩波文庫)\",518,1989-05-16,56789,×,")));
}

TEST_F(SearchDriverTest, TwoSpellingsOfOneIsbnGetTwoRowsAndLibrariesFillTheUpperOne)
{
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("77")});
    Prepare({kMatsue});
    // The two first lines are spellings of one ISBN-13; the third repeats the second exactly.
    driver->ActionIsbnFindExecute({QStringLiteral("978-4-10-101013-7"), QStringLiteral("9784101010137"),
                                   QStringLiteral("9784101010137")});
    ASSERT_TRUE(Finished());
    // Three lines, two rows: the exact repeat is dropped, the other spelling keeps a row of its
    // own.
    ASSERT_EQ(table.GridRowCount(), 3);
    // One catalogue request per row.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 2); // the key is searched twice
    EXPECT_EQ(table.GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kKokoro));
    // The library answer goes only to the upper row, while the bookseller's data fills both.
    EXPECT_EQ(table.GetCellText(5, 2), QString());
    EXPECT_EQ(table.GetCellText(1, 1), table.GetCellText(1, 2));
    EXPECT_FALSE(table.GetCellText(1, 2).isEmpty());
}

TEST_F(SearchDriverTest, AnEmptyMemoStartsNothingAndKeepsTheLastRecords)
{
    Prepare({kMatsue});
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    env.bookseller().ClearRequests();

    // An empty line and a nine-digit one: no valid key, so no search begins and the table keeps
    // the earlier search's rows.
    driver->ActionIsbnFindExecute({QString(), QStringLiteral("123456789")});
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(driver->IsSearching());
    EXPECT_EQ(table.GridRowCount(), 2);
    EXPECT_EQ(table.GetCellText(0, 1), kKokoro); // the earlier record, still there
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_TRUE(frontEnd.warnings.isEmpty());
}

TEST_F(SearchDriverTest, WithoutAnAccessKeyNothingIsAskedAnywhere)
{
    Prepare({kMatsue, kMitaka}, /*withKey=*/false);
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    // The warning is given once, at the start, and no request follows.
    EXPECT_EQ(frontEnd.warnings, QStringList({QStringLiteral("Amazon Access Key IDを登録しないと、Amazonの検索ができません。")}));
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(driver->IsSearching());
    // The rows are there, without results.
    EXPECT_EQ(table.GridRowCount(), 3);
    EXPECT_EQ(table.GetCellText(5, 1), QString());
    // A pause so that any request sent in the background would have arrived before the zero counts
    // are checked.
    QThread::msleep(100);
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Mitaka).requestCount(), 0);
}

TEST_F(SearchDriverTest, WithoutLibrariesOnlyTheBooksellerIsAskedTenKeysAtATime)
{
    Prepare({});
    QStringList memo;
    for (int i = 0; i < 25; ++i)
        memo.append(QStringLiteral("40000000%1").arg(i, 2, 10, QChar(u'0')));
    driver->ActionIsbnFindExecute(memo);
    ASSERT_TRUE(Finished());
    const auto requests = env.bookseller().Requests();
    // 25 keys in batches of ten: 10, 10 and 5.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].itemIds, memo.mid(0, 10));
    EXPECT_EQ(requests[1].itemIds, memo.mid(10, 10));
    EXPECT_EQ(requests[2].itemIds, memo.mid(20, 5));
    for (const auto& request : requests)
        EXPECT_EQ(request.status, 200);
    EXPECT_EQ(Commands(), kAtRest);
}

TEST_F(SearchDriverTest, ACatalogueFailureIsShownForEachIsbnAndNeverReadsAsNotHeld)
{
    env.catalogue(CatalogueKind::Mitaka).AnswerStatus(500);
    // Mitaka comes first, so it is column 5 and Matsue column 6.
    Prepare({kMitaka, kMatsue});
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    // One error box per ISBN, each naming Mitaka in the front end's library list.
    EXPECT_EQ(frontEnd.errors, QStringList(2, QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)")));
    EXPECT_EQ(frontEnd.libraries, QStringList(2, kMitaka));
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(table.GetCellText(5, row), QStringLiteral("エラー"));
        // A failed cell has no link; the message is on its tooltip.
        EXPECT_EQ(table.GetCellUrl(5, row), QString());
        // Model rows are one less than grid rows, which count row 0.
        EXPECT_EQ(table.data(table.index(row - 1, 5), Qt::ToolTipRole).toString(),
                  QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)"));
        // A failure in one library's column leaves another's not-held answer as it is.
        EXPECT_EQ(table.GetCellText(6, row), QStringLiteral("×")); // Matsue answered: not held
    }
    EXPECT_EQ(driver->FailedLookups(), 2);
}

TEST_F(SearchDriverTest, ASilencedLibraryFailsWithoutFurtherBoxesUntilTheNextSearch)
{
    env.catalogue(CatalogueKind::Mitaka).AnswerStatus(500);
    Prepare({kMitaka});
    // The front end answers the first box by silencing this library for the rest of the search.
    frontEnd.choice.silenceLibrary = true;
    driver->ActionIsbnFindExecute({kKokoro, kBotchan, kRanking});
    ASSERT_TRUE(Finished());
    // One box, though all three lookups failed and all three cells show the failure.
    EXPECT_EQ(frontEnd.errors.size(), 1);
    EXPECT_EQ(driver->FailedLookups(), 3);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(table.GetCellText(5, row), QStringLiteral("エラー"));

    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    // Silencing lasts one search: the next failure shows a box again.
    EXPECT_EQ(frontEnd.errors.size(), 2);
}

TEST_F(SearchDriverTest, StoppingFromTheFailureBoxStopsEveryWorker)
{
    env.catalogue(CatalogueKind::Mitaka).AnswerStatus(500);
    // Matsue's delay keeps its worker running when the failure box is answered, so the stop has a
    // worker to reach.
    env.catalogue(CatalogueKind::Matsue).SetDelay(std::chrono::milliseconds(50));
    Prepare({kMitaka, kMatsue});
    frontEnd.choice.cancelSearch = true;
    driver->ActionIsbnFindExecute({kKokoro, kBotchan, kRanking});
    EXPECT_EQ(Commands(), kSearching);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(frontEnd.errors.size(), 1);
    EXPECT_EQ(Commands(), kAtRest);
    // Mitaka's worker stopped after its first, failed request.
    EXPECT_EQ(env.catalogue(CatalogueKind::Mitaka).requestCount(), 1);
    // Matsue's worker stopped before asking about all three ISBNs.
    EXPECT_LT(env.catalogue(CatalogueKind::Matsue).requestCount(), 3);
}

TEST_F(SearchDriverTest, CancelReturnsAtOnceAndLateAnswersStayOut)
{
    const QList<CatalogueKind> stalled{CatalogueKind::Matsue, CatalogueKind::Mitaka, CatalogueKind::Osakashi};
    for (const CatalogueKind kind : stalled) {
        env.catalogue(kind).Hold(kKokoro, {QStringLiteral("1")});
        env.catalogue(kind).StallRequests();
    }
    Prepare({kMatsue, kMitaka, kOsakashi});
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    for (const CatalogueKind kind : stalled)
        ASSERT_TRUE(env.catalogue(kind).WaitForRequests(1, std::chrono::seconds(5)));
    // Three workers left means the bookseller's worker has ended and each catalogue worker is
    // blocked on its stalled request.
    ASSERT_TRUE(WaitUntil([this] { return driver->RunningWorkerCount() == 3; })); // the bookseller is done

    QSignalSpy finished(driver.get(), &TSearchDriver::SearchFinished);
    driver->ActionIsbnSearchCancelExecute();
    // The commands return to rest at once, while IsSearching stays true until the blocked workers
    // report.
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_TRUE(driver->IsSearching());

    for (const CatalogueKind kind : stalled)
        env.catalogue(kind).ReleaseStalled();
    ASSERT_TRUE(Finished());
    // SearchFinished is emitted once, only when the released workers have ended.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(Commands(), kAtRest);
    for (int column = 5; column < 8; ++column)
        EXPECT_EQ(table.GetCellText(column, 1), QString()) << column;
    // No worker went on to the second ISBN.
    for (const CatalogueKind kind : stalled)
        EXPECT_EQ(env.catalogue(kind).requestCount(), 1);
}

TEST_F(SearchDriverTest, ANewSearchAfterCancelStaysSearchingUntilEveryWorkerHasReported)
{
    env.catalogue(CatalogueKind::Matsue).StallRequests();
    Prepare({kMatsue});
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(env.catalogue(CatalogueKind::Matsue).WaitForRequests(1, std::chrono::seconds(5)));
    driver->ActionIsbnSearchCancelExecute();

    // The second search's catalogue request stalls too; the first search's
    // worker is still waiting for its answer.
    driver->ActionIsbnFindExecute({kBotchan});
    EXPECT_EQ(Commands(), kSearching);
    // The second request to Matsue comes from the new search's worker, while the cancelled one
    // still waits.
    ASSERT_TRUE(env.catalogue(CatalogueKind::Matsue).WaitForRequests(2, std::chrono::seconds(5)));
    // Two running workers: the cancelled search's and the new one's.
    ASSERT_TRUE(WaitUntil([this] { return driver->RunningWorkerCount() == 2; }));
    // Still searching, because the cancelled worker has not reported yet.
    EXPECT_EQ(Commands(), kSearching);

    env.catalogue(CatalogueKind::Matsue).ReleaseStalled();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Commands(), kAtRest);
    // Row 1 belongs to the new search, and its answer is the one shown.
    EXPECT_EQ(table.GetCellText(0, 1), kBotchan);
    EXPECT_EQ(table.GetCellText(5, 1), QStringLiteral("×"));
}

TEST_F(SearchDriverTest, AWorkerWhoseDeliveryFailsStillReportsFinished)
{
    // The bookseller answers with a record whose ISBN cannot be converted:
    // merging it raises, the worker's loop ends, the next batch is never
    // asked for, and the search still comes to rest.
    env.bookseller().SetAnswerBody(QByteArray(
        "<?xml version=\"1.0\"?><ItemLookupResponse><Items><Item><ItemAttributes>"
        "<ISBN>978410101x137</ISBN><Title>x</Title></ItemAttributes></Item></Items></ItemLookupResponse>"));
    Prepare({});
    QStringList memo;
    // Eleven keys, so a second batch of one key would follow if the first delivery had not failed.
    for (int i = 0; i < 11; ++i)
        memo.append(QStringLiteral("40000000%1").arg(i, 2, 10, QChar(u'0')));
    driver->ActionIsbnFindExecute(memo);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(env.bookseller().RequestCount(), 1);
    EXPECT_EQ(Commands(), kAtRest);
}

TEST_F(SearchDriverTest, ALineThatCannotBeConvertedLeavesTheCommandsAtRest)
{
    Prepare({kMatsue});
    // The conversion error reaches the caller, thrown out of the call itself.
    EXPECT_THROW(driver->ActionIsbnFindExecute({kKokoro, QStringLiteral("978x101010137")}), ConversionError);
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(driver->IsSearching());
    // The grid holds one row besides row 0 after the throw.
    EXPECT_EQ(table.GridRowCount(), 2);
}

TEST_F(SearchDriverTest, ProxyOffMeansDirectConnections)
{
    // A proxy that does not exist is set up but not switched on.
    Prepare({kMatsue}, true, QStringLiteral("[PROXY]\r\nUse=0\r\nServer=127.0.0.1\r\nPort=1\r\n"));
    driver->ActionIsbnFindExecute({kKokoro});
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(frontEnd.errors.isEmpty());
    // The catalogue's not-held answer arrived, so the request went out directly.
    EXPECT_EQ(table.GetCellText(5, 1), QStringLiteral("×"));
    EXPECT_FALSE(table.GetCellText(1, 1).isEmpty());
}

TEST_F(SearchDriverTest, ShutdownWithEveryCatalogueStalledIsPromptAndDeliversNothing)
{
    QStringList all;
    for (const CatalogueKind kind : AllCatalogueKinds()) {
        env.catalogue(kind).StallRequests();
        all.append(LibraryNameOf(kind));
    }
    // The bookseller's answer would take 30 seconds, so a shutdown that waited for it would fail
    // the time check.
    env.bookseller().SetAnswerDelay(std::chrono::seconds(30));
    Prepare(all);
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    for (const CatalogueKind kind : AllCatalogueKinds())
        ASSERT_TRUE(env.catalogue(kind).WaitForRequests(1, std::chrono::seconds(5)));

    QElapsedTimer clock;
    clock.start();
    driver->Shutdown();
    // Shutdown must return within two seconds though every request is still stalled.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(driver->IsSearching());
    EXPECT_TRUE(frontEnd.errors.isEmpty()); // no box while closing
    // Columns 1 to 12 of row 1 stay empty: nothing is delivered during or after the shutdown.
    for (int column = 1; column < 13; ++column)
        EXPECT_EQ(table.GetCellText(column, 1), QString()) << column;
}
