/*
 * Drives TGridBooks on screen and checks what it shows and does. A fixture gives it two library
 * columns and shows it. Each test then feeds ISBN lists, bookseller batches and library answers,
 * and checks cell texts, tooltips, the URLs opened and pixel colours grabbed from the viewport.
 * Pixel checks read a cell's background just inside its bottom-right corner, or the span of text
 * pixels across it, against CellRect in viewport coordinates. UrlCapture records the URLs opened,
 * and PaintCounter on the viewport records which regions repaint.
 */
#include "calil/calil_check_answer.h"
#include "config/app_config.h"
#include "gui/grid_books.h"
#include "gui/layout_scale.h"
#include "gui/paint_counter.h"
#include "gui/url_capture.h"

#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
// Used both as a library name, so it becomes a header title, and as a result text, so header
// drawing and cell drawing of "&" can be told apart.
const QString kAmpersands = QStringLiteral("&&&&");
// The two http(s) addresses the grid is expected to open: a bookseller detail page and a library
// record.
const QString kDetailPage = QStringLiteral("https://www.amazon.co.jp/dp/4101010013");
const QString kRecord = QStringLiteral("http://lib.example/opac/detail?bibid=1&isbn=4101010013");

// A bookseller answer with a fixed title, date and rank. An empty amount stands for an answer
// without a price, which the grid shows as a single space.
TBookData Answer(const QString& isbn, const QString& amount, const QString& url = QString())
{
    TBookData book;
    book.Isbn = isbn;
    book.Title = QStringLiteral("吾輩は猫である");
    book.Amount = amount;
    book.PublicationDate = QStringLiteral("2003-06");
    book.SalesRank = QStringLiteral("1200");
    book.DetailPageUrl = url;
    return book;
}

class GridBooks : public ::testing::Test
{
protected:
    GridBooks()
    {
        // Five fixed columns plus one per library name, so these two names give the seven columns
        // the tests expect.
        config.SetLibraryNames({kMitaka, kAmpersands});
        grid.SetConfig(config);
        // Columns are built from the config only here; a later change of library names needs
        // another UpdateColumns call, as the resize test does.
        grid.UpdateColumns();
        // The width goes through LayoutScale, so the fixed column widths fit the same way at any
        // device scale.
        grid.resize(LayoutScale(&grid)(700), 300);
        grid.show();
        // Grabbing before the window is exposed would give pixels that were never painted.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Only the viewport is grabbed, so picture coordinates match CellRect without any offset.
    QImage Picture() { return grid.viewport()->grab().toImage(); }
    // The cell's background: a corner inside the margin text never reaches.
    QColor Background(const QImage& picture, int column, int row)
    {
        const QRect rect = grid.CellRect(column, row);
        EXPECT_FALSE(rect.isEmpty()) << column << "," << row;
        // One pixel in from the corner keeps the sample inside the cell's own fill.
        return picture.pixelColor(rect.right() - 1, rect.bottom() - 1);
    }
    QColor Color(QPalette::ColorRole role) const { return grid.palette().color(role); }

    // Leftmost and rightmost columns of text pixels inside a cell.
    std::pair<int, int> InkExtent(const QImage& picture, int column, int row)
    {
        const QRect rect = grid.CellRect(column, row);
        const QColor background = Background(picture, column, row);
        // Both stay -1 when no pixel differs from the background, that is, for an empty cell.
        int first = -1;
        int last = -1;
        // Scans column by column and stops each column at its first differing pixel. For ink
        // spanning x 10 to 40 this returns {10, 40}.
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                if (picture.pixelColor(x, y) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    void DoubleClick(int column, int row)
    {
        const QRect rect = grid.CellRect(column, row);
        // An ASSERT in a void helper only returns from the helper; the calling test goes on.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    }

    TAppConfig config;
    TGridBooks grid;
};

} // namespace

TEST_F(GridBooks, BeforeTheFirstSearchShowsTheHeaderAndOneGrayRow)
{
    // A header row plus one empty row, before any ISBN list is set.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 7);
    const QImage picture = Picture();
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(Background(picture, column, 0), Color(QPalette::Button)) << column;
    EXPECT_EQ(Background(picture, 0, 1), Color(QPalette::Button));
    // Cell (1,1) is the current cell from the start, so it is drawn highlighted rather than gray.
    EXPECT_EQ(Background(picture, 1, 1), Color(QPalette::Highlight));
    for (int column = 2; column < 7; ++column)
        EXPECT_EQ(Background(picture, column, 1), QColor(128, 128, 128)) << column;

    UrlCapture capture;
    DoubleClick(1, 1);
    // OpenUrl takes the row first and then the column, unlike CellRect.
    grid.OpenUrl(1, 1);
    EXPECT_TRUE(capture.urls().isEmpty());
}

TEST_F(GridBooks, PaintsAnsweredCellsInTheGridColorAndWaitingCellsGray)
{
    grid.SetIsbnList({QStringLiteral("4101010013"), QStringLiteral("4003101014")});
    // The bookseller answered the first book without a price: that cell
    // holds a single space and is an answer, not a gap.
    const std::vector<TBookData> batch{Answer(QStringLiteral("4101010013"), QString())};
    grid.SetAmazonData(batch);
    // An empty URL means the library does not hold the book, shown as "×" in the first library
    // column (5). The second library (6) has not answered and stays gray.
    grid.SetLibraryResult(QStringLiteral("4101010013"), QString(), kMitaka);
    // Moves the highlight off every cell checked below, so their own fills show.
    ASSERT_TRUE(grid.SetCurrentCell(3, 2));

    const QImage picture = Picture();
    EXPECT_EQ(Background(picture, 0, 1), Color(QPalette::Button));
    EXPECT_EQ(Background(picture, 0, 2), Color(QPalette::Button));
    EXPECT_EQ(Background(picture, 1, 1), Color(QPalette::Base));
    EXPECT_EQ(grid.GetCellText(2, 1), QStringLiteral(" "));
    EXPECT_EQ(Background(picture, 2, 1), Color(QPalette::Base));
    EXPECT_EQ(grid.GetCellText(5, 1), QStringLiteral("×"));
    EXPECT_EQ(Background(picture, 5, 1), Color(QPalette::Base));
    EXPECT_EQ(Background(picture, 6, 1), QColor(128, 128, 128));
    EXPECT_EQ(Background(picture, 1, 2), QColor(128, 128, 128));
    EXPECT_EQ(Background(picture, 3, 2), Color(QPalette::Highlight));
}

TEST_F(GridBooks, AFailedBookLookupIsDrawnLikeAFailedLibraryOnlyInTheCellsItLeftEmpty)
{
    grid.SetIsbnList({QStringLiteral("4101010013"), QStringLiteral("4003101014")});
    // The first book's title and date came; its price lookup failed.
    TBookData partial = Answer(QStringLiteral("4101010013"), QString());
    partial.SalesRank.clear();
    grid.SetAmazonData(std::vector<TBookData>{partial});
    // The first book keeps the title and date that did arrive. Only its empty cells should read as
    // failed.
    grid.Table().SetBookDataFailure(QStringLiteral("4101010013"), QStringLiteral("HTTP 500 Internal Server Error"));
    grid.Table().SetBookDataFailure(QStringLiteral("4003101014"), QStringLiteral("HTTP 503 Service Unavailable"));
    // Fails the second book at the first library too, so its whole row from title to that library
    // reads as failed.
    grid.Table().SetLibraryAnswer(QStringLiteral("4003101014"), TLibraryAnswer::Failure(QStringLiteral("down")), kMitaka);
    // Moves the highlight onto a cell this test never samples.
    ASSERT_TRUE(grid.SetCurrentCell(6, 2));

    const QImage picture = Picture();
    EXPECT_EQ(grid.GetCellText(1, 1), QStringLiteral("吾輩は猫である "));
    EXPECT_EQ(Background(picture, 1, 1), Color(QPalette::Base));
    EXPECT_EQ(grid.GetCellText(2, 1), QStringLiteral("エラー"));
    EXPECT_EQ(Background(picture, 2, 1), TGridBooks::kFailedCellColor);
    EXPECT_EQ(Background(picture, 4, 1), Color(QPalette::Base)); // no keyless source has a rank
    for (int column = 1; column <= 5; ++column) {
        EXPECT_EQ(grid.GetCellText(column, 2), QStringLiteral("エラー")) << column;
        EXPECT_EQ(Background(picture, column, 2), TGridBooks::kFailedCellColor) << column;
    }
    // The marker is drawn in the failure's red.
    const QRect marker = grid.CellRect(2, 1);
    // Stops at the first pixel in the failure text colour anywhere in the marker cell.
    bool red = false;
    for (int x = marker.left(); x <= marker.right() && !red; ++x)
        for (int y = marker.top(); y <= marker.bottom() && !red; ++y)
            red = picture.pixelColor(x, y) == TGridBooks::kFailedTextColor;
    EXPECT_TRUE(red);
}

TEST_F(GridBooks, DrawsTextInsetOnOneLineAndTakesAmpersandsAsMnemonicsOnlyInTheHeader)
{
    grid.SetIsbnList({QStringLiteral("4101010013")});
    // Puts "&&&&" both as the result text and as the header title of column 6.
    grid.SetLibraryResult(QStringLiteral("4101010013"), kAmpersands, kAmpersands);
    TBookData longTitle = Answer(QStringLiteral("4101010013"), QStringLiteral("500"));
    // Far wider than the title column and holding a newline, so both clipping and one-line drawing
    // are tested.
    longTitle.Title = QString(60, u'W') + u'\n' + QString(60, u'W');
    grid.SetAmazonData(std::vector<TBookData>{longTitle});
    ASSERT_TRUE(grid.SetCurrentCell(2, 1));
    const QImage picture = Picture();
    // The text margin in device pixels.
    const int inset = LayoutScale(&grid)(2);

    // Results: left-aligned after the margin, every "&" drawn.
    const QRect cell = grid.CellRect(6, 1);
    const auto [cellFirst, cellLast] = InkExtent(picture, 6, 1);
    EXPECT_GE(cellFirst, cell.left() + inset);
    // Two pixels of slack allow for the first glyph's side bearing.
    EXPECT_LE(cellFirst, cell.left() + inset + 2);
    // Titles: "&&" is one "&", centred in the cell.
    const QRect header = grid.CellRect(6, 0);
    const auto [headerFirst, headerLast] = InkExtent(picture, 6, 0);
    const int cellInk = cellLast - cellFirst;
    const int headerInk = headerLast - headerFirst;
    // The header draws "&&&&" as two ampersands and the cell draws all four, so the header's ink
    // is about half as wide.
    EXPECT_LT(headerInk, cellInk * 3 / 4);
    // Centring holds to within 2.5 pixels either way.
    EXPECT_NEAR((headerFirst + headerLast) / 2.0, header.center().x(), 2.5);

    // A text too long for its cell is cut at the margin, on one line.
    const QRect title = grid.CellRect(1, 1);
    const auto [titleFirst, titleLast] = InkExtent(picture, 1, 1);
    EXPECT_LE(titleLast, title.right() - inset);
    // Ink ends at the right margin, not at the cell edge and not short of it by more than two
    // pixels.
    EXPECT_GE(titleLast, title.right() - inset - 2);
    // No pixel in the top margin rows at the cell's centre differs from the background.
    for (int y = title.top(); y < title.top() + inset; ++y)
        EXPECT_EQ(picture.pixelColor(title.center().x(), y), Color(QPalette::Base));
}

TEST_F(GridBooks, KeepsTheHeaderAndIsbnColumnInPlaceAndNeverMakesThemCurrent)
{
    QStringList isbns;
    for (int i = 0; i < 60; ++i)
        isbns.append(QStringLiteral("41010100%1").arg(i, 2, 10, QLatin1Char('0')));
    grid.SetIsbnList(isbns);
    EXPECT_EQ(grid.RowCount(), 61);

    // Column 0, row 0 and the row past the last ISBN (61) are all refused.
    EXPECT_FALSE(grid.SetCurrentCell(0, 3));
    EXPECT_FALSE(grid.SetCurrentCell(3, 0));
    EXPECT_FALSE(grid.SetCurrentCell(1, 61));
    // Clicks on the fixed cells leave the current cell where it is; arrow
    // keys stop at the first scrolling row and column.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(0, 4).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 0).center());
    // The clicks on the ISBN and header cells left the start cell (1,1) current.
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 3).center());
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 3);

    // Down to the last cell of a grid too small for it: the view follows,
    // header and ISBNs stay.
    grid.resize(LayoutScale(&grid)(400), 300);
    // Ctrl+End goes to the last row and the last column.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Row(), 60);
    EXPECT_EQ(grid.Col(), 6);
    EXPECT_GT(grid.TopRow(), 1);
    EXPECT_GT(grid.LeftCol(), 1);
    // The vertical scroll bar counts in rows, not pixels.
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.TopRow());
    EXPECT_FALSE(grid.CellRect(6, 60).isEmpty());
    EXPECT_LE(grid.CellRect(6, 60).right(), grid.viewport()->width());
    EXPECT_EQ(grid.CellRect(0, 0).topLeft(), QPoint(0, 0));
    // The first scrolling row shown begins one pixel below the header row, and the first scrolling
    // column one pixel right of the ISBN column.
    EXPECT_EQ(grid.CellRect(0, grid.TopRow()).topLeft(), QPoint(0, grid.RowHeight() + 1));
    EXPECT_EQ(grid.CellRect(grid.LeftCol(), 0).topLeft(), QPoint(grid.ColWidth(0) + 1, 0));
    // Cells scrolled out of view report an empty rectangle, and that includes their header cells.
    EXPECT_TRUE(grid.CellRect(1, 1).isEmpty());
    EXPECT_TRUE(grid.CellRect(1, 0).isEmpty());
    // MouseCoord maps a viewport point to (column, row); the top-left corner belongs to the fixed
    // cell (0,0).
    EXPECT_EQ(grid.MouseCoord(QPoint(2, 2)), QPoint(0, 0));
    const QImage picture = Picture();
    EXPECT_EQ(Background(picture, 0, 0), Color(QPalette::Button));
    EXPECT_EQ(Background(picture, 0, 60), Color(QPalette::Button));
    EXPECT_EQ(Background(picture, 6, 0), Color(QPalette::Button));
    EXPECT_EQ(Background(picture, 6, 60), Color(QPalette::Highlight));

    // A shorter search pulls the current cell back into the grid.
    grid.SetIsbnList({QStringLiteral("4101010013")});
    EXPECT_EQ(grid.RowCount(), 2);
    // The current row is pulled back to the only row left, and the view scrolls back to the top.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(GridBooks, HasTheColumnWidthsOfTheLayoutAndResizesByDraggingTheTitleSeparators)
{
    const LayoutScale scale(&grid);
    // Logical widths for columns 0 to 6, scaled to device pixels before comparing.
    const std::vector<int> widths{80, 100, 50, 60, 45, 100, 100};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(grid.ColWidth(column), scale(widths[size_t(column)])) << column;

    // Drag the separator after the title column 30 pixels to the right.
    const QRect title = grid.CellRect(1, 0);
    // One pixel past the title column's right edge, inside the header row.
    const QPoint separator(title.right() + 1, title.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, separator);
    QTest::mouseMove(grid.viewport(), separator + QPoint(30, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, separator + QPoint(30, 0));
    // The drag adds its 30 device pixels to the scaled width unchanged.
    EXPECT_EQ(grid.ColWidth(1), scale(100) + 30);
    EXPECT_EQ(grid.Col(), 1);
    // The same move below the title row selects cells instead.
    const QPoint below(separator.x() - 5, grid.CellRect(1, 1).center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, below);
    QTest::mouseMove(grid.viewport(), below + QPoint(60, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, below + QPoint(60, 0));
    EXPECT_EQ(grid.ColWidth(1), scale(100) + 30);
    EXPECT_EQ(grid.Col(), 2);

    // Another library: its column comes with the default width, the others
    // keep theirs; one fewer takes only the last column away.
    config.SetLibraryNames({kMitaka, kAmpersands, QStringLiteral("品川区立図書館")});
    grid.UpdateColumns();
    EXPECT_EQ(grid.ColCount(), 8);
    EXPECT_EQ(grid.ColWidth(1), scale(100) + 30);
    // The new third library column takes the default width of 100.
    EXPECT_EQ(grid.ColWidth(7), scale(100));
    EXPECT_EQ(grid.GetHeaderText(7), QStringLiteral("品川区立図書館"));
    config.SetLibraryNames({kMitaka});
    grid.UpdateColumns();
    // Removing two of the three names leaves five fixed columns plus one, and the widened title
    // column keeps its width.
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.ColWidth(1), scale(100) + 30);
}

TEST_F(GridBooks, OpensTheUrlBehindACellAndNothingElse)
{
    grid.SetIsbnList({QStringLiteral("4101010013"), QStringLiteral("4003101014"), QStringLiteral("4061592181")});
    // The second ISBN gets no bookseller answer, and the third gets a detail page of another
    // scheme.
    const std::vector<TBookData> batch{Answer(QStringLiteral("4101010013"), QStringLiteral("500"), kDetailPage),
                                       Answer(QStringLiteral("4061592181"), QStringLiteral("700"),
                                              QStringLiteral("file:///etc/passwd"))};
    grid.SetAmazonData(batch);
    grid.SetLibraryResult(QStringLiteral("4101010013"), kRecord, kMitaka);
    grid.SetLibraryResult(QStringLiteral("4003101014"), QString(), kMitaka);
    grid.SetLibraryResult(QStringLiteral("4061592181"), QStringLiteral("javascript:alert(1)"), kMitaka);

    UrlCapture capture;
    for (int column = 1; column <= 4; ++column)
        DoubleClick(column, 1);
    DoubleClick(5, 1);
    // Columns 1 to 4 of a book all open its detail page, and the library column opens the
    // library's record.
    EXPECT_EQ(capture.urls(), QStringList({kDetailPage, kDetailPage, kDetailPage, kDetailPage, kRecord}));

    // Header, ISBN, a book the bookseller has not answered, "×", a library
    // that has not answered, addresses of other schemes, below the rows.
    DoubleClick(1, 0);
    DoubleClick(0, 1);
    DoubleClick(1, 2);
    DoubleClick(5, 2);
    DoubleClick(6, 1);
    DoubleClick(1, 3);
    DoubleClick(5, 3);
    const QRect last = grid.CellRect(1, 3);
    // A point three rows below the last row hits no cell.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 3 * last.height()));
    // OpenUrl with the header row, the ISBN column, negative indexes and a row past the end.
    grid.OpenUrl(0, 5);
    grid.OpenUrl(1, 0);
    grid.OpenUrl(-1, -1);
    grid.OpenUrl(4, 1);
    EXPECT_EQ(capture.urls().size(), 5);

    // The row's URL follows its record when the rows are sorted.
    grid.SortByAmount();
    // The book priced 700 is now on row 1, ahead of the one priced 500.
    EXPECT_EQ(grid.GetCellText(0, 1), QStringLiteral("4061592181"));
    // Row 2 now holds 4101010013, whose library record must follow it.
    grid.OpenUrl(2, 5);
    EXPECT_EQ(capture.urls().size(), 6);
    EXPECT_EQ(capture.urls().back(), kRecord);
}

TEST_F(GridBooks, DeliveriesPaintOnlyVisibleCellsAndABurstPaintsOnce)
{
    QStringList isbns;
    for (int i = 0; i < 2000; ++i)
        isbns.append(QStringLiteral("4%1").arg(i, 9, 10, QChar(u'0')));
    grid.SetIsbnList(isbns);
    // Lets the first full paint pass before the counter is installed, so it counts only what the
    // deliveries cause.
    QTest::qWait(50);

    PaintCounter counter;
    grid.viewport()->installEventFilter(&counter);

    // Far below the window: nothing to paint.
    for (int i = 1000; i < 2000; ++i)
        grid.SetLibraryResult(isbns[i], QString(), kMitaka);
    QTest::qWait(60);
    // Rows 1000 to 1999 are far outside the viewport, so their answers cause no paint.
    EXPECT_EQ(counter.paints, 0);

    // A burst into the rows on screen, each delivery in a turn of the event
    // loop of its own as the workers' calls come: one paint, of those cells only.
    for (int i = 0; i < 5; ++i) {
        grid.SetLibraryResult(isbns[i], QString(), kMitaka);
        // Each delivery comes in a separate turn of the event loop, yet they must merge into a
        // single paint.
        QCoreApplication::processEvents();
    }
    QTest::qWait(60);
    EXPECT_EQ(counter.paints, 1);
    // The painted region covers the first library column that changed, but not the second
    // library's column or the title column.
    EXPECT_TRUE(counter.painted.contains(grid.CellRect(5, 1).center()));
    EXPECT_FALSE(counter.painted.contains(grid.CellRect(6, 1).center()));
    EXPECT_FALSE(counter.painted.contains(grid.CellRect(1, 1).center()));
}

TEST_F(GridBooks, ACalilCellTellsEveryBuildingInCalilsOrderAndTheSummaryIsColouredByItsBest)
{
    // QUILLMOOR_RECORDED_ANSWERS is a path macro the build defines; the JSON is one recorded Calil
    // answer.
    QFile recorded(QStringLiteral(QUILLMOOR_RECORDED_ANSWERS "/calil/jinco13_book2_final_4834000826_Setagaya.json"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QString isbn = QStringLiteral("4834000826");
    const TCalilCheckAnswer check = ParseCalilCheckAnswer(recorded.readAll());
    const TCalilPairState* setagaya = check.Find(isbn, QStringLiteral("Tokyo_Setagaya"));
    ASSERT_NE(setagaya, nullptr);
    // Adds the summary column at 5, which pushes the library columns to 6 and 7.
    grid.Table().SetLibrariesWithLendingStatus({kMitaka, kAmpersands});
    grid.SetIsbnList({isbn, QStringLiteral("4003101014")});
    grid.Table().SetLibraryAnswer(isbn, setagaya->answer, kMitaka);
    TLibraryAnswer withoutBuildings = setagaya->answer;
    // The same answer without its buildings, for the second library.
    withoutBuildings.Branches.clear();
    grid.Table().SetLibraryAnswer(isbn, withoutBuildings, kAmpersands);
    grid.Table().SetLibraryAnswer(QStringLiteral("4003101014"), TLibraryAnswer::Failure(QStringLiteral("HTTP 500")), kMitaka);
    // A default answer is "not held", so the second book's row pairs a failure with not held.
    grid.Table().SetLibraryAnswer(QStringLiteral("4003101014"), TLibraryAnswer(), kAmpersands);
    ASSERT_EQ(grid.Table().FirstLibraryColumn(), 6);

    const QString url = setagaya->answer.Url;
    // Buildings are joined by " / " in the answer's own order, then the record URL and the source
    // line follow.
    EXPECT_EQ(grid.CellTip(6, 1),
              QStringLiteral("玉川台: 貸出可 / 世田谷: 貸出可 / 経堂: 貸出可 / 砧: 貸出可 / 粕谷: 貸出中 / 中央: 貸出可 / "
                             "喜多見: 貸出可 / 桜丘: 貸出中 / 奥沢: 貸出可 / 尾山台: 貸出中 / 野毛: 貸出可 / 下馬: 貸出可 / "
                             "梅丘: 貸出可 / 鎌田: 貸出中 / 池尻: 貸出中 / 上北沢: 貸出可 / 代田: 貸出中 / 烏山: 貸出可 / "
                             "深沢: 貸出可\n%1\n所蔵情報: カーリル")
                  .arg(url));
    // Without buildings the tooltip is what it was: the best status first.
    EXPECT_EQ(grid.CellTip(7, 1), QStringLiteral("貸出可\n%1\n所蔵情報: カーリル").arg(url));

    // Moves the highlight off the summary cells sampled below.
    grid.SetCurrentCell(1, 1);
    const QImage picture = Picture();
    // The summary takes the colour of the best status across both libraries.
    EXPECT_EQ(Background(picture, 5, 1), TGridBooks::kOnShelfCellColor);
    EXPECT_EQ(grid.GetCellText(5, 2), QStringLiteral("エラー"));
    // A failure at one library marks the summary as failed, even though the other library
    // answered.
    EXPECT_EQ(Background(picture, 5, 2), TGridBooks::kFailedCellColor);
}
