/*
 * Tests how old a cached answer may be before it is asked for again, using a cache whose clock is
 * a lambda that returns the fixture's `now`, so a test ages every entry by moving that field. The
 * fixture stocks the sample books, has Matsue hold only Kokoro, and builds one driver that refills
 * the same table on each search. Search looks up Kokoro and Botchan and waits for the driver to
 * stop; Requests pairs the bookseller's request count with Matsue's, cumulative across the test
 * because nothing clears them.
 */
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include "results/results_table.h"
#include "support/recording_front_end.h"
#include "search/search_driver.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace {

const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kMatsue = QStringLiteral("松江市立図書館");

// A search with a cache whose clock the test moves.
class SearchCacheTest : public ::testing::Test
{
protected:
    SearchEnvironment env;
    QDateTime now = QDateTime(QDate(2026, 12, 9), QTime(9, 0), Qt::UTC);
    // The lambda reads `now` on each call, so assigning `now` later changes what the cache takes
    // as the current time.
    TLookupCache cache{env.folder().file(QStringLiteral("lookups.sqlite")), [this] { return now; }};
    TAppConfig config;
    TResultsTable table;
    RecordingFrontEnd frontEnd;
    std::unique_ptr<TSearchDriver> driver;

    void SetUp() override
    {
        env.bookseller().AddBooks(FakeBookseller::SampleBooks());
        env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
        env.LoadSettings(config, {kMatsue});
        table.SetConfig(config);
        table.UpdateColumns();
        driver = std::make_unique<TSearchDriver>(config, table, frontEnd);
        driver->SetLookupCache(&cache);
    }
    void Search()
    {
        driver->ActionIsbnFindExecute({kKokoro, kBotchan});
        ASSERT_TRUE(WaitUntil([this] { return !driver->IsSearching(); }));
    }
    std::pair<int, int> Requests()
    {
        return {env.bookseller().RequestCount(), env.catalogue(CatalogueKind::Matsue).requestCount()};
    }
};

} // namespace

TEST_F(SearchCacheTest, FreshAnswersComeMarkedWithTheirDateAndStaleOnesAreAskedAgain)
{
    // One bookseller request carries both ISBNs; Matsue gets one request per ISBN.
    Search();
    EXPECT_EQ(Requests(), std::pair(1, 2));
    // An answer fetched by the running search carries no date; only cached answers do.
    EXPECT_FALSE(table.GetCellFetched(5, 1).isValid()); // fetched by this search

    now = now.addDays(6);
    // Six days on, both kinds of answers are still fresh: no new requests.
    Search();
    EXPECT_EQ(Requests(), std::pair(1, 2));
    EXPECT_EQ(driver->DeliveredAnswers(), driver->ExpectedAnswers());
    EXPECT_EQ(table.GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kKokoro));
    // Not-held answers are cached as well, so the × for Botchan comes back without a request.
    EXPECT_EQ(table.GetCellText(5, 2), QStringLiteral("×"));
    // The date shown is when the first search fetched the answer, six days before the current
    // clock.
    EXPECT_EQ(table.GetCellFetched(5, 1), now.addDays(-6));
    EXPECT_EQ(table.GetCellFetched(1, 1), now.addDays(-6));
    EXPECT_EQ(table.GetCellText(1, 1).trimmed(), QStringLiteral("こころ (新潮文庫)"));

    // A week on the holdings are stale, the book data is not.
    now = now.addDays(2);
    Search();
    // After eight days Matsue is asked for both ISBNs again (2 becomes 4) while the bookseller
    // count stays at 1, so holdings expire sooner than book data.
    EXPECT_EQ(Requests(), std::pair(1, 4));
    // The holding is now fresh from this search, hence undated, while the title cell still carries
    // its cached date.
    EXPECT_FALSE(table.GetCellFetched(5, 1).isValid());
    EXPECT_TRUE(table.GetCellFetched(1, 1).isValid());
}
