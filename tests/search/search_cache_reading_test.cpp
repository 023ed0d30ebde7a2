/*
 * Tests that a lookup cache read at the start of a search keeps known ISBNs out of the
 * bookseller's requests, that cancelling during that read delivers nothing, and that an unreadable
 * part of the cache is reported once while the search carries on. The fixture stocks the fake
 * bookseller with 40 numbered books and has both catalogues hold every third one. Each test first
 * runs a priming search that fills the cache, then clears the fakes' request records so that the
 * counts only cover the search under test. Search runs a fresh driver to its end in a table of its
 * own, with or without the cache, so two runs of one list can be compared cell by cell.
 */
#include "cache/lookup_cache.h"
#include "books/isbn.h"
#include "config/app_config.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "support/numbered_isbn.h"
#include "support/recording_front_end.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QString kMatsue = QStringLiteral("松江市立図書館");
const QString kFussa = QStringLiteral("福生市立図書館");

// Half-open range: Keys(10, 30) gives the 20 keys numbered 10 to 29.
QStringList Keys(int from, int to)
{
    QStringList keys;
    for (int i = from; i < to; ++i)
        keys.append(NumberedIsbn(i));
    return keys;
}

// Every cell the grid shows, row by row.
QStringList Cells(const TResultsTable& table)
{
    // Starts at row 1 because row 0 holds no result, so a list of n rows yields n strings; each
    // string joins the row's cells with '|'.
    QStringList rows;
    for (int row = 1; row < table.GridRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.GridColumnCount(); ++column)
            cells.append(table.GetCellText(column, row));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Searches of one list, with and without the cache, against fakes that know
// every book and hold every third one.
class SearchCacheReading : public ::testing::Test
{
protected:
    SearchEnvironment env;
    // One cache file per test, shared by every Search in it, which is how the priming search's
    // answers reach the later ones.
    TLookupCache cache{env.folder().file(QStringLiteral("lookups.sqlite"))};
    TAppConfig config;
    RecordingFrontEnd frontEnd;

    void SetUp() override
    {
        // Books 0, 3, 6 … 39 are held, 14 of the 40, with holding numbers that differ between the
        // two catalogues.
        for (int i = 0; i < 40; ++i) {
            const QString isbn = NumberedIsbn(i);
            env.bookseller().AddBook({isbn, QStringLiteral("本 %1").arg(i), QString::number(100 + i),
                                      QStringLiteral("2020-01-01"), QString::number(i), QString()});
            if (i % 3 == 0) {
                env.catalogue(CatalogueKind::Matsue).Hold(isbn, {QStringLiteral("%1").arg(1000 + i)});
                env.catalogue(CatalogueKind::Fussa).Hold(isbn, {QStringLiteral("%1").arg(2000 + i)});
            }
        }
        // Both libraries are configured, so the table gets two library columns.
        env.LoadSettings(config, {kMatsue, kFussa});
    }
    // Runs the search to its end in a table of its own, which it returns.
    std::unique_ptr<TResultsTable> Search(const QStringList& keys, TLookupCache* withCache)
    {
        auto table = std::make_unique<TResultsTable>();
        table->SetConfig(config);
        table->UpdateColumns();
        // The driver lives only for this call, but frontEnd is a fixture member, so notices pile
        // up across every Search in a test.
        TSearchDriver driver(config, *table, frontEnd);
        driver.SetLookupCache(withCache);
        driver.ActionIsbnFindExecute(keys);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(WaitUntil([&] { return !driver.IsSearching(); }));
        // Answers taken from the cache must count as delivered too, or this check would fail on
        // every cached search.
        EXPECT_EQ(driver.DeliveredAnswers(), driver.ExpectedAnswers());
        return table;
    }
    QSet<QString> AskedOfBookseller()
    {
        QSet<QString> asked;
        for (const FakeBooksellerRequest& request : env.bookseller().Requests())
            asked.unite(QSet<QString>(request.itemIds.cbegin(), request.itemIds.cend()));
        return asked;
    }
    // What the front end was told, but for the notices taken away.
    QStringList Told() const
    {
        // Empty entries are dropped, so an empty result means no notice with text was given.
        QStringList told = frontEnd.notices;
        told.removeAll(QString());
        return told;
    }
    void ForgetRequests()
    {
        // Every fake's counter is cleared, so the next counts exclude the priming search.
        env.bookseller().ClearRequests();
        env.catalogue(CatalogueKind::Matsue).ClearRequests();
        env.catalogue(CatalogueKind::Fussa).ClearRequests();
    }
};

} // namespace

TEST_F(SearchCacheReading, AHalfCachedListAsksOnlyTheRestAndEndsAsWithoutTheCache)
{
    Search(Keys(0, 20), &cache);
    ForgetRequests();

    // Half of it known; a book twice (as its ISBN-13) known, another not.
    QStringList keys = Keys(10, 30);
    // Book 12's second spelling falls in the cached half and book 25's in the uncached one.
    keys << Isbn10ToIsbn13(NumberedIsbn(12)) << Isbn10ToIsbn13(NumberedIsbn(25));
    const auto cached = Search(keys, &cache);
    const QStringList rest = Keys(20, 30);
    // Only 20 to 29 reach the bookseller: book 12's ISBN-13 is answered from the cache under its
    // ISBN-10 entry.
    EXPECT_EQ(AskedOfBookseller(), QSet<QString>(rest.cbegin(), rest.cend()));
    // 11 = the ten uncached keys 20 to 29 plus the second spelling of 25; book 12's second
    // spelling is answered from the cache.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 11); // the repeat asked again, as always
    EXPECT_EQ(env.catalogue(CatalogueKind::Fussa).requestCount(), 11);
    EXPECT_EQ(Told(), QStringList());

    // The same list without a cache is the reference the cached table must match.
    const auto uncached = Search(keys, nullptr);
    EXPECT_EQ(Cells(*cached), Cells(*uncached));
    // 20 keys plus the two extra spellings give 22 rows.
    EXPECT_EQ(Cells(*cached).size(), 22);
}

TEST_F(SearchCacheReading, StoppedWhileTheCacheIsReadItDeliversAndAsksNothing)
{
    Search(Keys(0, 20), &cache);
    ForgetRequests();

    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();
    TSearchDriver driver(config, table, frontEnd);
    driver.SetLookupCache(&cache);
    // 40 keys, of which 0 to 19 are cached, so a search past the cache read would have requests to
    // show.
    driver.ActionIsbnFindExecute(Keys(0, 40));
    // Checked straight after the call: the cancel below must land while the cache is still being
    // read.
    ASSERT_TRUE(driver.IsSearching()); // the reading runs
    driver.ActionIsbnSearchCancelExecute();
    ASSERT_TRUE(WaitUntil([&] { return !driver.IsSearching(); }));
    EXPECT_TRUE(driver.IsFindEnabled());
    EXPECT_EQ(driver.DeliveredAnswers(), 0);
    // Book 0 is cached, yet its title cell stays empty: nothing read from the cache is delivered
    // after the cancel.
    EXPECT_TRUE(table.GetCellText(1, 1).isEmpty());
    EXPECT_EQ(AskedOfBookseller(), QSet<QString>());
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 0);
}

TEST_F(SearchCacheReading, ACacheThatCannotBeReadIsToldOnceAndTheSearchGoesOn)
{
    Search(Keys(0, 10), &cache);
    ForgetRequests();
    {
        // Another program took a table away.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(cache.Path());
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("DROP TABLE holdings")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    const auto table = Search(Keys(0, 10), &cache);
    // The book data was still readable, so the bookseller is not asked for any of the ten keys.
    EXPECT_EQ(AskedOfBookseller(), QSet<QString>()); // what could be read was taken
    // With the holdings table gone, every key is asked of each catalogue again.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 10);
    EXPECT_EQ(env.catalogue(CatalogueKind::Fussa).requestCount(), 10);
    // Exactly one notice for the whole search, not one per key.
    ASSERT_EQ(Told().size(), 1) << Told().join(u'\n').toStdString();
    EXPECT_TRUE(Told().first().contains(QStringLiteral("holdings"))) << Told().first().toStdString();
    // The title comes from the cache and the Matsue link from a fresh request, so both sources
    // fill the same row.
    EXPECT_EQ(table->GetCellText(1, 1).trimmed(), QStringLiteral("本 0"));
    EXPECT_EQ(table->GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(NumberedIsbn(0)));
}
