/*
 * Checks the lookup cache end to end through the main window, using a fake bookseller and a fake
 * Matsue catalogue. A repeated search is answered from the cache and tags each cell with the day
 * it was fetched. The F5 refresh command asks both services again. The clear button on the cache
 * page of the general settings empties the cache, so the next search goes back to the catalogue.
 * Each search waits until the driver is idle before any count is checked.
 */
#include "cache/lookup_cache.h"
#include "gui/cache_page.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "search/search_driver.h"
#include "support/scoped_cache_home.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(FormMainCache, RememberedCellsTellTheirDateAndF5AsksEverythingAgain)
{
    // Built before the environment and the window, so it outlives both, and the first search finds
    // an empty cache.
    ScopedCacheHome cacheHome;
    SearchEnvironment env;
    env.bookseller().AddBooks(FakeBookseller::SampleBooks());
    const QString kokoro = QStringLiteral("4101010137");
    // Only this catalogue holds the book, so its cell in column 5, row 1, gets a record.
    env.catalogue(CatalogueKind::Matsue).Hold(kokoro, {QStringLiteral("1234567")});
    TFormMain form(env.WriteSettings({QStringLiteral("松江市立図書館")}));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A failed ASSERT inside the lambda only returns from the lambda, so a timeout fails the test
    // without stopping it.
    const auto search = [&](QAction* command) {
        form.MemoIsbn->setPlainText(kokoro);
        command->trigger();
        ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }));
    };

    search(form.ActionIsbnFind);
    // The first answer came over the network, so the cell carries no fetched-on tip.
    EXPECT_EQ(form.GridBooks->CellTip(5, 1), QString());
    search(form.ActionIsbnFind);
    // Two searches but still one request: the second search was answered from the cache.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Cached cells, both the library column and the title column, show today's date as yyyy-MM-dd
    // followed by 取得.
    EXPECT_EQ(form.GridBooks->CellTip(5, 1), today + QStringLiteral(" 取得"));
    EXPECT_EQ(form.GridBooks->CellTip(1, 1), today + QStringLiteral(" 取得"));

    // 「最新の情報を取得」 (F5) asks again, and what it gets is new.
    EXPECT_EQ(form.ActionIsbnRefresh->text(), QStringLiteral("最新の情報を取得"));
    EXPECT_EQ(form.ActionIsbnRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    search(form.ActionIsbnRefresh);
    // Both services see a second request, and the fresh answer drops the cached tip.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 2);
    EXPECT_EQ(env.bookseller().RequestCount(), 2);
    EXPECT_EQ(form.GridBooks->CellTip(5, 1), QString());

    // The general settings, opened from the window, have the page that empties it.
    QString sizeText;
    // The settings dialog is modal and trigger() blocks in its loop. This zero-delay timer, queued
    // first, runs once the dialog is up: it reads the size label, clicks clear and closes the
    // dialog.
    QTimer::singleShot(0, &form, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* page = dialog != nullptr ? dialog->findChild<TCachePage*>() : nullptr;
        if (page != nullptr) {
            sizeText = page->LabelSize->text();
            QTest::mouseClick(page->BtnClear, Qt::LeftButton);
        }
        if (dialog != nullptr)
            dialog->close();
    });
    form.ActionConfigGeneral->trigger();
    // Only the prefix is checked because the size varies; the streamed text shows what was read
    // when the check fails.
    EXPECT_TRUE(sizeText.startsWith(QStringLiteral("キャッシュの大きさ: "))) << sizeText.toStdString();
    search(form.ActionIsbnFind);
    // A third catalogue request shows that the clear emptied the cache.
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 3);
}
