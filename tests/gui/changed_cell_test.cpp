/*
 * Checks that a library answer differing from the cached one is flagged. The cache is seeded with
 * old "not held" answers for two books, and the fake catalogue now holds only one of them. After a
 * search, that book's cell carries a "previous" note in its tip and a drawn mark at its right end.
 * Asking again gets the same answer, after which the note is gone.
 */
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include "config/endpoints.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "search/search_driver.h"
#include "support/scoped_cache_home.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(ChangedCell, AnAnswerThatSaysOtherwiseThanTheOneBeforeIsMarkedAndTellsIt)
{
    ScopedCacheHome cacheHome;
    SearchEnvironment env;
    const QString matsue = QStringLiteral("松江市立図書館");
    const QString kokoro = QStringLiteral("4101010137");
    const QString botchan = QStringLiteral("4003101014");
    const QString settings = env.WriteSettings({matsue});
    {
        // Eight days ago 松江 held neither: stale now, so both are asked.
        TAppConfig config;
        config.Load(settings);
        // The clock returns a time eight days in the past, so both entries are written with that
        // age; the key's base URL comes from the same settings the form will load.
        TLookupCache cache(cacheHome.lookupCacheFile(),
                           [] { return QDateTime::currentDateTimeUtc().addDays(-8); });
        const TLookupCache::TLibraryKey key{matsue, Freshness::TVia::Catalogue, config.GetEndpoints().BaseUrl(matsue)};
        cache.PutHolding(key, kokoro, TLibraryAnswer());
        cache.PutHolding(key, botchan, TLibraryAnswer());
        // Flushing writes the entries to the cache file before this cache goes out of scope and
        // the form opens that file.
        cache.Flush();
    }
    // Only kokoro is held now, so its answer differs from the cached one while botchan's stays the
    // same.
    env.catalogue(CatalogueKind::Matsue).Hold(kokoro, {QStringLiteral("1234567")});

    TFormMain form(settings);
    form.resize(900, 500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.MemoIsbn->setPlainText(kokoro + u'\n' + botchan);
    form.ActionIsbnFind->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }));
    TGridBooks& grid = *form.GridBooks;
    const int column = grid.Table().FirstLibraryColumn();
    EXPECT_TRUE(grid.CellTip(column, 1).contains(QStringLiteral("前回: 蔵書なし")));
    EXPECT_FALSE(grid.CellTip(column, 2).contains(QStringLiteral("前回")));
    // The arrow: the end of the changed cell is drawn, the unchanged one's is blank.
    const auto end = [&](int row) {
        const QRect cell = grid.CellRect(column, row);
        // Grabs a square about one row high at the cell's right end, inset a few pixels from the
        // top and the edges.
        return grid.viewport()->grab(QRect(cell.right() - cell.height(), cell.top() + 2, cell.height() - 3, cell.height() - 4)).toImage();
    };
    const QImage changed = end(1);
    const QImage same = end(2);
    EXPECT_NE(changed, same);

    // Asked again and the same: no longer a change, in the cache as on screen.
    form.ActionIsbnRefresh->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }));
    form.ActionIsbnFind->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }));
    EXPECT_FALSE(grid.CellTip(column, 1).contains(QStringLiteral("前回")));
}
