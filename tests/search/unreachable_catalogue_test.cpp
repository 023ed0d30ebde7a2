/*
 * Tests how a library worker treats a catalogue host that refuses connections: after two refusals
 * in a row it stops asking it, marks each remaining ISBN with kNotAskedReason and reports once
 * with that reason in front of the refusal message, while any answer in between sends the held
 * report and starts the count again. Amazon is switched off, so only library workers run. The fake
 * host is switched between requests by callbacks in whenDelivered, keyed by how many answers have
 * reached the first library's column; they run from the table's dataChanged signal while that
 * worker waits for its delivery to be taken.
 */
#include "config/app_config.h"
#include "libraries/http_client.h"
#include "results/results_table.h"
#include "search/library_search_thread.h"
#include "search/search_driver.h"
#include "support/numbered_isbn.h"
#include "support/recording_front_end.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

constexpr int kFirstLibraryColumn = 5;
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kMatsue = QStringLiteral("松江市立図書館");
// Only the start of the message is fixed; what follows the parenthesis depends on the connection
// error, so it is matched with startsWith.
const QString kCannotConnect = QStringLiteral("接続できません (");
const QString kNotFound = QStringLiteral("サーバーがエラーを返しました (HTTP 404 Not Found)");

// Counts from 1, so grid row r holds NumberedIsbn(r).
QStringList NumberedIsbns(int count)
{
    QStringList isbns;
    for (int i = 1; i <= count; ++i)
        isbns.append(NumberedIsbn(i));
    return isbns;
}

// Searches whose catalogue host goes and comes back between two requests:
// the fake is switched while the worker waits for a delivery to be taken.
class UnreachableCatalogue : public ::testing::Test
{
protected:
    SearchEnvironment env;
    TAppConfig config;
    TResultsTable table;
    RecordingFrontEnd frontEnd;
    std::unique_ptr<TSearchDriver> driver; // last: goes first
    // Run on the main thread when that many answers have been delivered
    // into the first library's column, while its worker waits.
    std::map<int, std::function<void()>> whenDelivered;
    // Counts deliveries into the first library's column; the counter runs for the whole test.
    int delivered = 0;

    FakeCatalogue& mitaka() { return env.catalogue(CatalogueKind::Mitaka); }

    void Search(const QStringList& libraries, const QStringList& isbns)
    {
        env.LoadSettings(config, libraries);
        table.SetConfig(config);
        table.UpdateColumns();
        driver = std::make_unique<TSearchDriver>(config, table, frontEnd);
        // No bookseller worker, so only catalogue answers reach the table.
        driver->SetAmazonEnabled(false);
        QObject::connect(&table, &QAbstractItemModel::dataChanged, [this](const QModelIndex& first, const QModelIndex&) {
            if (first.column() != kFirstLibraryColumn)
                return;
            // Pre-increment: key 1 runs on the first delivery.
            if (const auto step = whenDelivered.find(++delivered); step != whenDelivered.end())
                step->second();
        });
        driver->ActionIsbnFindExecute(isbns);
        ASSERT_TRUE(WaitUntil([this] { return !driver->IsSearching(); }));
    }
    const TLibraryAnswer& Cell(int row, int column = kFirstLibraryColumn) const
    {
        const TLibraryAnswer* answer = table.GetLibraryAnswer(column, row);
        // A missing answer fails the test but returns an empty answer, so the checks after it
        // still run.
        EXPECT_NE(answer, nullptr) << "row " << row;
        static const TLibraryAnswer kNone;
        return answer != nullptr ? *answer : kNone;
    }
};

} // namespace

TEST_F(UnreachableCatalogue, ARefusingHostIsAskedTwiceNotForEveryIsbnAndReportedOnce)
{
    const QStringList isbns = NumberedIsbns(100);
    mitaka().RefuseConnections();
    // Back once the second refusal is in: a request for any later ISBN
    // would reach it now.
    whenDelivered[2] = [this] { mitaka().AcceptConnections(); };
    Search({kMitaka, kMatsue}, isbns);

    // Refused connections are not counted as requests, so 0 shows the host was not asked after the
    // second refusal.
    EXPECT_EQ(mitaka().requestCount(), 0);
    ASSERT_EQ(frontEnd.errors.size(), 1) << frontEnd.errors.join(u'\n').toStdString();
    EXPECT_EQ(frontEnd.libraries, QStringList{kMitaka});
    EXPECT_TRUE(frontEnd.errors.first().startsWith(TLibrarySearchThread::kNotAskedReason + QStringLiteral(": ") + kCannotConnect))
        << frontEnd.errors.first().toStdString();
    // All 100 lookups count as failed: two refusals plus 98 not asked.
    EXPECT_EQ(driver->FailedLookups(), 100);
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(Cell(row).CellText(), QStringLiteral("エラー"));
        EXPECT_TRUE(Cell(row).Message.startsWith(kCannotConnect)) << Cell(row).Message.toStdString();
    }
    for (int row = 3; row <= 100; ++row) {
        EXPECT_EQ(Cell(row).CellText(), QStringLiteral("エラー"));
        EXPECT_EQ(Cell(row).Message, TLibrarySearchThread::kNotAskedReason);
    }
    // The other library was asked about every book.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 100);
    EXPECT_EQ(Cell(100, 6).CellText(), QStringLiteral("×"));

    // It was there to be asked.
    THttpClient client;
    // A direct request now reaches the host and is counted, so the zero above came from the
    // worker's not asking.
    client.Get(mitaka().baseUrl() + QStringLiteral("/clis/search?KEY1=4101010137"));
    EXPECT_EQ(mitaka().requestCount(), 1);
}

TEST_F(UnreachableCatalogue, AnyAnswerBetweenTwoRefusalsSendsTheHeldReportAndStartsTheCountAgain)
{
    mitaka().RefuseConnections();
    // ISBN 1 is refused; the host then accepts and answers 404 for ISBN 2.
    whenDelivered[1] = [this] {
        mitaka().AcceptConnections();
        mitaka().AnswerStatus(404);
    };
    // From the second delivery on it refuses again: ISBNs 3 and 4 make two refusals in a row.
    whenDelivered[2] = [this] { mitaka().RefuseConnections(); };
    Search({kMitaka}, NumberedIsbns(7));

    EXPECT_EQ(mitaka().requestCount(), 1);
    // Three boxes: the first refusal, held until the 404 arrived; the 404; and the combined report
    // for ISBNs 3 onward.
    ASSERT_EQ(frontEnd.errors.size(), 3) << frontEnd.errors.join(u'\n').toStdString();
    EXPECT_TRUE(frontEnd.errors[0].startsWith(kCannotConnect)) << frontEnd.errors[0].toStdString();
    EXPECT_EQ(frontEnd.errors[1], kNotFound);
    EXPECT_TRUE(frontEnd.errors[2].startsWith(TLibrarySearchThread::kNotAskedReason + QStringLiteral(": ") + kCannotConnect));
    EXPECT_TRUE(Cell(1).Message.startsWith(kCannotConnect));
    EXPECT_EQ(Cell(2).Message, kNotFound);
    EXPECT_TRUE(Cell(3).Message.startsWith(kCannotConnect));
    EXPECT_TRUE(Cell(4).Message.startsWith(kCannotConnect));
    for (int row = 5; row <= 7; ++row)
        EXPECT_EQ(Cell(row).Message, TLibrarySearchThread::kNotAskedReason);
    // The 404 counts as a failed lookup as well.
    EXPECT_EQ(driver->FailedLookups(), 7);
}

TEST_F(UnreachableCatalogue, ARefusalOfTheLastIsbnIsReportedAtTheEndAsItIs)
{
    // ISBN 1 is answered and then the host refuses, so only the last ISBN meets a refusal.
    whenDelivered[1] = [this] { mitaka().RefuseConnections(); };
    Search({kMitaka}, NumberedIsbns(2));
    EXPECT_EQ(mitaka().requestCount(), 1);
    ASSERT_EQ(frontEnd.errors.size(), 1);
    // With no ISBN left after it, a single refusal is reported as it is, without the not-asked
    // reason in front.
    EXPECT_TRUE(frontEnd.errors.first().startsWith(kCannotConnect)) << frontEnd.errors.first().toStdString();
    EXPECT_EQ(Cell(1).CellText(), QStringLiteral("×"));
    EXPECT_TRUE(Cell(2).Message.startsWith(kCannotConnect));
}
