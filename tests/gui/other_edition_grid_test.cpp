/*
 * Checks how the grid shows another edition of a book beside each library's own answer. A fixture
 * sets up one ISBN whose three libraries are in different states, each also answering for a 文庫
 * edition. The tests check display texts, background colours, tooltips, and the TRecordChoiceMenu
 * that opening such a cell raises. URLs opened are caught by UrlCapture.
 */
#include "config/app_config.h"
#include "gui/grid_books.h"
#include "gui/layout_scale.h"
#include "gui/record_choice_menu.h"
#include "gui/url_capture.h"
#include "support/held_answer.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kFussa = QStringLiteral("福生市立図書館");
const QString kInagi = QStringLiteral("稲城市立図書館");
const QString kIsbn = QStringLiteral("4101010013");
const QString kBunko = QStringLiteral("9784101010014");
const QString kOwnRecord = QStringLiteral("https://opac.example/mitaka/own");
const QString kMitakaBunko = QStringLiteral("https://opac.example/mitaka/bunko");
const QString kFussaBunko = QStringLiteral("https://opac.example/fussa/bunko");

// One book: 三鷹 has it out, 福生 has it not, 稲城 could not be asked; each
// has the 文庫 on the shelf.
class OtherEditionGrid : public ::testing::Test
{
protected:
    OtherEditionGrid()
    {
        config.SetLibraryNames({kMitaka, kFussa, kInagi});
        grid.SetConfig(config);
        // Lending status adds the summary column, so the libraries sit at columns 6, 7 and 8.
        grid.Table().SetLibrariesWithLendingStatus({kMitaka, kFussa, kInagi});
        grid.UpdateColumns();
        grid.resize(LayoutScale(&grid)(900), 300);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));

        grid.SetIsbnList({kIsbn});
        TResultsTable& table = grid.Table();
        table.SetLibraryAnswer(kIsbn, HeldAnswer(kOwnRecord, QStringLiteral("貸出中")), kMitaka);
        // A default answer is "not held".
        table.SetLibraryAnswer(kIsbn, TLibraryAnswer(), kFussa);
        table.SetLibraryAnswer(kIsbn, TLibraryAnswer::Failure(QStringLiteral("HTTP 500")), kInagi);
        TBookData bunko;
        bunko.Isbn = kBunko;
        bunko.Series = QStringLiteral("新潮文庫");
        bunko.PublicationDate = QStringLiteral("2012-05");
        // Editions are registered per book. Their answers are then keyed by book, library and
        // edition ISBN.
        table.SetOtherEditions(kIsbn, {bunko});
        TLibraryAnswer mitakaBunko = HeldAnswer(kMitakaBunko, QStringLiteral("貸出可"));
        mitakaBunko.Branches = {{QStringLiteral("本館"), QStringLiteral("貸出可")},
                                {QStringLiteral("駅前"), QStringLiteral("貸出中")}};
        table.SetOtherEditionAnswer(kIsbn, kMitaka, kBunko, mitakaBunko);
        table.SetOtherEditionAnswer(kIsbn, kFussa, kBunko, HeldAnswer(kFussaBunko, QStringLiteral("貸出可")));
        // A search result without a lending status, which the cell shows as 蔵書あり.
        table.SetOtherEditionAnswer(kIsbn, kInagi, kBunko, TLibraryAnswer::FromSearchResult(kFussaBunko));
        EXPECT_EQ(table.FirstLibraryColumn(), kMitakaColumn);
    }

    // findChild gives null until the grid has made its menu.
    TRecordChoiceMenu* Menu() { return grid.findChild<TRecordChoiceMenu*>(); }
    void Click(QAction* action)
    {
        // actionGeometry is in the menu's own coordinates, so the click goes to the menu widget.
        QTest::mouseClick(Menu(), Qt::LeftButton, {}, Menu()->actionGeometry(action).center());
    }

    static constexpr int kMitakaColumn = 6;
    static constexpr int kFussaColumn = 7;
    static constexpr int kInagiColumn = 8;
    TAppConfig config;
    TGridBooks grid;
};

} // namespace

TEST_F(OtherEditionGrid, ACellShowsTheBetterEditionBesideItsOwnAnswerColouredByItAndNamesItInTheTooltip)
{
    EXPECT_EQ(grid.GetCellDisplayText(kMitakaColumn, 1), QStringLiteral("貸出中 / 他の版 貸出可"));
    EXPECT_EQ(grid.GetCellDisplayText(kFussaColumn, 1), QStringLiteral("× / 他の版 貸出可"));
    EXPECT_EQ(grid.GetCellDisplayText(kInagiColumn, 1), QStringLiteral("エラー / 他の版 蔵書あり"));
    // The copied text is the record URL, not the display text.
    EXPECT_EQ(grid.GetCellText(kMitakaColumn, 1), kOwnRecord) << "copying takes the book's own record";

    ASSERT_TRUE(grid.SetCurrentCell(1, 1));
    const QImage picture = grid.viewport()->grab().toImage();
    const auto background = [&](int column) {
        const QRect rect = grid.CellRect(column, 1);
        return picture.pixelColor(rect.right() - 1, rect.bottom() - 1);
    };
    // The book's own status is out, but the cell takes the edition's on-shelf colour; not held at
    // 福生 is coloured the same way.
    EXPECT_EQ(background(kMitakaColumn), TGridBooks::kOnShelfCellColor);
    EXPECT_EQ(background(kFussaColumn), TGridBooks::kOnShelfCellColor);
    // A failed own answer keeps the failure colour beside a held edition.
    EXPECT_EQ(background(kInagiColumn), TGridBooks::kFailedCellColor);

    // The edition line gives series, year, ISBN and status, and the edition's buildings follow on
    // the next line.
    EXPECT_EQ(grid.CellTip(kMitakaColumn, 1),
              QStringLiteral("貸出中\n%1\n所蔵情報: カーリル\n他の版 新潮文庫 2012 ISBN 9784101010014: 貸出可\n"
                             "本館: 貸出可 / 駅前: 貸出中")
                  .arg(kOwnRecord));
    // For a failure, the error message takes the place of status and record.
    EXPECT_EQ(grid.CellTip(kInagiColumn, 1), QStringLiteral("HTTP 500\n他の版 新潮文庫 2012 ISBN 9784101010014: 蔵書あり"));
}

TEST_F(OtherEditionGrid, OpeningOffersBothRecordsAndOpensOnlyThePickedOne)
{
    UrlCapture capture;
    const QRect cell = grid.CellRect(kMitakaColumn, 1);
    // Double-clicking a cell with a usable edition record raises the menu rather than opening
    // anything.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_NE(Menu(), nullptr);
    ASSERT_TRUE(Menu()->isVisible());
    EXPECT_TRUE(capture.urls().isEmpty()) << "nothing opens before a record is picked";
    EXPECT_EQ(Menu()->ActionOpenOwn->text(), QStringLiteral("この版の所蔵ページを開く"));
    EXPECT_EQ(Menu()->ActionOpenEdition->text(),
              QStringLiteral("他の版の所蔵ページを開く（新潮文庫 2012 ISBN 9784101010014）"));
    Click(Menu()->ActionOpenEdition);
    EXPECT_FALSE(Menu()->isVisible());
    // Opening through OpenUrl (row first) raises the same menu.
    grid.OpenUrl(1, kMitakaColumn);
    Click(Menu()->ActionOpenOwn);
    EXPECT_EQ(capture.urls(), QStringList({kMitakaBunko, kOwnRecord}));

    // The book is not held: its own record cannot be picked.
    grid.OpenUrl(1, kFussaColumn);
    ASSERT_TRUE(Menu()->isVisible());
    // Not held means there is no own record, so only the edition can be picked.
    EXPECT_FALSE(Menu()->ActionOpenOwn->isEnabled());
    Click(Menu()->ActionOpenEdition);
    EXPECT_EQ(capture.urls().back(), kFussaBunko);

    // An edition's address of another scheme is never offered: open is as
    // it is without editions.
    grid.Table().SetOtherEditionAnswer(kIsbn, kMitaka, kBunko,
                                       HeldAnswer(QStringLiteral("javascript:alert(1)"), QStringLiteral("貸出可")));
    grid.OpenUrl(1, kMitakaColumn);
    EXPECT_FALSE(Menu()->isVisible());
    // Four in all: the edition and own record at 三鷹, the edition at 福生, and this own record opened
    // with no menu.
    EXPECT_EQ(capture.urls().size(), 4);
    EXPECT_EQ(capture.urls().back(), kOwnRecord);
}
