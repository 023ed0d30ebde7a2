/*
 * Checks that a search for 20000 ISBNs, all answered from the lookup cache, keeps the main
 * window's event loop turning. The cache is first filled with one book and three library holdings
 * for each ISBN. The find command then runs while a 10 ms timer records the longest gap between
 * its ticks. The test finally checks that no request went to the bookseller or to the catalogue
 * that was counted.
 */
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include "config/endpoints.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "search/search_driver.h"
#include "support/numbered_isbn.h"
#include "support/scoped_cache_home.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(FormMainCacheReading, ALongListFromTheCacheLeavesTheWindowAnswering)
{
    ScopedCacheHome cacheHome;
    SearchEnvironment env;
    const QStringList libraries{QStringLiteral("松江市立図書館"), QStringLiteral("福生市立図書館"),
                                QStringLiteral("羽村市図書館")};
    const QString settings = env.WriteSettings(libraries);
    QStringList keys;
    // 20000 keys times one book plus three libraries gives the 80000 answers checked below.
    for (int i = 0; i < 20000; ++i)
        keys.append(NumberedIsbn(i));
    {
        // Everything known, as the window asks it.
        TAppConfig config;
        config.Load(settings);
        const TEndpoints& endpoints = config.GetEndpoints();
        TLookupCache cache(cacheHome.lookupCacheFile());
        for (const QString& key : std::as_const(keys)) {
            TBookData book;
            book.Title = QStringLiteral("本 ") + key;
            cache.PutBook({QStringLiteral("Amazon"), endpoints.AmazonHost()}, key, book);
            for (const QString& library : libraries)
                cache.PutHolding({library, Freshness::TVia::Catalogue, endpoints.BaseUrl(library)}, key,
                                 TLibraryAnswer::FromSearchResult(QString()));
        }
        // Flushing makes the written entries available when the window opens the same cache file.
        cache.Flush();
        ASSERT_TRUE(cache.IsUsable()) << cache.TakeProblem().toStdString();
    }

    TFormMain form(settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.MemoIsbn->setPlainText(keys.join(u'\n'));
    // The longest the event loop went without turning, from the command on.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    // Each tick records the time since the last one, so a blocked loop shows up as a long gap.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    clock.start();
    form.ActionIsbnFind->trigger();
    TSearchDriver& driver = form.SearchDriver();
    // The search gets up to 120000 ms to finish.
    ASSERT_TRUE(WaitUntil([&] { return !driver.IsSearching(); }, 120000));
    tick.stop();

    EXPECT_LT(longest, 200) << "the window stood still that long (ms)";
    EXPECT_EQ(driver.DeliveredAnswers(), 80000);
    EXPECT_EQ(driver.ExpectedAnswers(), 80000);
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Hamura).requestCount(), 0);
    // Row 20000 holds the last key.
    EXPECT_EQ(form.GridBooks->GetCellText(1, 20000).trimmed(), QStringLiteral("本 ") + keys.last());
    EXPECT_EQ(form.GridBooks->GetCellText(7, 20000), QStringLiteral("×"));
}
