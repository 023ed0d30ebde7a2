/*
 * Tests how grid columns are fitted to their contents. It checks which rows the fit samples, and
 * that a searched book's date and the title caption are shown whole. It also checks that a width
 * the user drags survives the next search, and that a dragged library column is fitted anew once
 * it names a different library.
 */
#include "config/app_config.h"
#include "gui/column_fit.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "search/search_driver.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kMatsue = QStringLiteral("松江市立図書館");

// Drags the separator at the right of the column's caption by `dx` pixels.
void DragSeparator(TGridBooks& grid, int column, int dx)
{
    const QRect caption = grid.CellRect(column, 0);
    // A fatal assertion here ends only this helper; the calling test goes on.
    ASSERT_FALSE(caption.isEmpty());
    // One pixel past the caption's right edge is the separator between it and the next column.
    const QPoint separator(caption.right() + 1, caption.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, separator);
    QTest::mouseMove(grid.viewport(), separator + QPoint(dx, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, separator + QPoint(dx, 0));
}

class FormMainColumns : public ::testing::Test
{
protected:
    SearchEnvironment env;
    std::unique_ptr<TFormMain> form; // last: goes before the fakes

    void Search()
    {
        form->MemoIsbn->setPlainText(QStringLiteral("4101010137"));
        QTest::mouseClick(form->ButtonIsbnFind, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([this] { return !form->SearchDriver().IsSearching(); }));
    }
    int TextWidth(const QString& text) const
    {
        return form->GridBooks->viewport()->fontMetrics().horizontalAdvance(text);
    }
};

} // namespace

TEST(RowsToMeasure, AreTheVisibleAndFirstRowsAndAFewHundredOfAHugeList)
{
    // Visible rows 30000 to 30020 are 21 rows; the count of 50001 includes the captions' row, so
    // the last book row is 50000.
    const std::vector<int> rows = RowsToMeasure(30000, 30020, 50001);
    EXPECT_LE(rows.size(), size_t(kFitHeadRows + kFitSpreadRows + 21 + 1));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(rows.front(), 1);
    EXPECT_GE(rows.back(), 49000);
    EXPECT_LE(rows.back(), 50000);
    for (int row = 30000; row <= 30020; ++row)
        EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), row)) << row;

    // A short list: every row, the captions' row and rows past the end never.
    EXPECT_EQ(RowsToMeasure(1, 40, 4), (std::vector<int>{1, 2, 3}));
}

TEST_F(FormMainColumns, AfterASearchDatesAndCaptionsShowWholeAndADraggedWidthStays)
{
    env.openBd().AddBook({QStringLiteral("4101010137"), QStringLiteral("こころ"), QStringLiteral("432"),
                          QStringLiteral("20030401")});
    form = std::make_unique<TFormMain>(
        env.WriteSettings({kMatsue}, /*withAccessKey=*/false, SearchEnvironment::kOpenBdSource));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TGridBooks& grid = *form->GridBooks;
    Search();

    // The date arrives as 20030401 and is shown as 2003-04-01.
    ASSERT_EQ(grid.GetCellText(3, 1).trimmed(), QStringLiteral("2003-04-01"));
    EXPECT_GE(grid.ColWidth(3), TextWidth(QStringLiteral("2003-04-01")));
    ASSERT_EQ(grid.GetHeaderText(1), QStringLiteral("書名(openBD/NDL)"));
    EXPECT_GE(grid.ColWidth(1), TextWidth(QStringLiteral("書名(openBD/NDL)")));

    DragSeparator(grid, 3, -20);
    const int dragged = grid.ColWidth(3);
    const int title = grid.ColWidth(1);
    // The second search fits columns again, yet the dragged width and the title's width must both
    // stay as they were.
    Search();
    EXPECT_EQ(grid.ColWidth(3), dragged);
    EXPECT_EQ(grid.ColWidth(1), title);
}

TEST(GridColumns, ADraggedColumnThatStandsForAnotherLibraryIsFittedAgain)
{
    TAppConfig config;
    config.SetLibraryNames({QStringLiteral("三鷹市立図書館")});
    TGridBooks grid;
    grid.SetConfig(config);
    grid.UpdateColumns();
    grid.resize(800, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const int fitted = grid.ColWidth(5);

    DragSeparator(grid, 5, 40);
    ASSERT_EQ(grid.ColWidth(5), fitted + 40);
    // FitColumns leaves a dragged width alone; only replacing the library behind the column makes
    // it fitted again.
    grid.FitColumns();
    EXPECT_EQ(grid.ColWidth(5), fitted + 40);
    // Both library names are seven characters long, which the equality with the earlier fitted
    // width relies on.
    config.SetLibraryNames({QStringLiteral("品川区立図書館")});
    grid.UpdateColumns();
    EXPECT_EQ(grid.ColWidth(5), fitted);
}
