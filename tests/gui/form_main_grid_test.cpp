/*
 * Exercises the main window's results grid through its commands, without any network. The fixture
 * fills three rows directly through the grid's setters and uses one library column. It also uses
 * the non-native save dialog, which the test can type into, and a settings file that points cover
 * lookups at a local fake. The tests cover placement, the popup menu, copying and opening the
 * current cell, and the three sorts with their wait cursor and repaint. They also cover CSV saving
 * with its confirmation and failure paths, the clear command, and the status-bar progress widget
 * with its paint throttling. PaintWatch records the override cursor at every paint, so a test can
 * see what the user saw while the grid redrew.
 */
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "gui/modal_driver.h"
#include "gui/quillmoor_application.h"
#include "gui/search_progress.h"
#include "gui/url_capture.h"
#include "support/fake_covers.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "util/code_page.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
// Record URL given to the first book; it appears in the library column and is what the open-URL
// command opens for that cell.
const QString kRecord = QStringLiteral("http://lib.example/opac/detail?bibid=1");

// The title and the detail URL are derived from the ISBN; for example, 4101010013 gets the title
// 'Title 4101010013' and a URL ending in that ISBN.
TBookData Answer(const QString& isbn, const QString& amount, const QString& date, const QString& rank)
{
    TBookData book;
    book.Isbn = isbn;
    book.Title = QStringLiteral("Title ") + isbn;
    book.Amount = amount;
    book.PublicationDate = date;
    book.SalesRank = rank;
    book.DetailPageUrl = QStringLiteral("https://www.amazon.co.jp/dp/") + isbn;
    return book;
}

// Types the name into the save dialog, as the user would, and confirms it.
void SaveAs(QFileDialog* dialog, const QString& fileName)
{
    // The folder is set on the dialog and only the bare file name is typed; Return then accepts
    // the dialog.
    dialog->setDirectory(QFileInfo(fileName).path());
    // This child exists only in the Qt-drawn dialog, which the fixture selects with
    // DontUseNativeDialog.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(fileName).fileName());
    QTest::keyClick(name, Qt::Key_Return);
}

// Records, for every paint of a widget, which cursor the application showed.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    // One entry per paint, in order, so back() holds the cursor shown at the latest paint.
    std::vector<Qt::CursorShape> shapes;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QCursor* cursor = QApplication::overrideCursor();
            // With no override pushed, the arrow is recorded, so a WaitCursor entry means the
            // paint happened while the override was active.
            shapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
        }
        // Returning false lets the paint go on to the widget.
        return false;
    }
};

class FormMainGrid : public ::testing::Test
{
protected:
    FormMainGrid()
    {
        // UpdateColumns rebuilds the columns from this list: ISBN, title, amount, publication
        // date, rank and one library column, six in all.
        form.Config().SetLibraryNames({kMitaka});
        form.GridBooks->UpdateColumns();
        // Needed so that SaveAs can find the file-name field and type into it.
        form.SaveDialogCsv->setOption(QFileDialog::DontUseNativeDialog);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Three books: the first two answered by the bookseller, the third not.
    void Fill()
    {
        // Row 0 is the header, so these three ISBNs go into rows 1 to 3.
        grid().SetIsbnList({QStringLiteral("4101010013"), QStringLiteral("4003101014"), QStringLiteral("4061592181")});
        const std::vector<TBookData> batch{
            Answer(QStringLiteral("4101010013"), QStringLiteral("500"), QStringLiteral("2003-06"), QStringLiteral("12")),
            Answer(QStringLiteral("4003101014"), QStringLiteral("1500"), QStringLiteral("2010-12-01"), QString())};
        // The third ISBN has no entry in the batch, so its book cells stay empty.
        grid().SetAmazonData(batch);
        // The first book is found with a record URL; the second is answered with an empty URL,
        // which the grid shows as ×.
        grid().SetLibraryResult(QStringLiteral("4101010013"), kRecord, kMitaka);
        grid().SetLibraryResult(QStringLiteral("4003101014"), QString(), kMitaka);
    }

    TGridBooks& grid() { return *form.GridBooks; }
    QStringList IsbnColumn()
    {
        QStringList isbns;
        // Starts at 1 to skip the header row.
        for (int row = 1; row < grid().RowCount(); ++row)
            isbns.append(grid().GetCellText(0, row));
        return isbns;
    }
    QString CsvFile(const QString& name) { return QDir(folder.path()).filePath(name); }

    // The book's pane asks for the cover of the row selected: here, and
    // never the live service.
    QString SettingsWithLocalCovers()
    {
        // The NDL endpoint is pointed at the fake, so cover requests from the book pane never
        // leave the machine.
        folder.write(QStringLiteral("quillmoor.ini"), QStringLiteral("[ENDPOINTS]\r\nNDL=%1\r\n").arg(covers.baseUrl()).toUtf8());
        return folder.file(QStringLiteral("quillmoor.ini"));
    }

    TempFolder folder;
    FakeCovers covers;
    // Members are built in order of declaration, so folder and covers already exist when this
    // initializer calls SettingsWithLocalCovers.
    TFormMain form{SettingsWithLocalCovers()};
};

} // namespace

TEST_F(FormMainGrid, GridSitsInItsPanelWithThePopupMenuOfTheResultCommands)
{
    EXPECT_EQ(form.GridBooks->parentWidget(), form.PanelGridBooks);
    // The grid fills its whole panel.
    EXPECT_EQ(grid().size(), form.PanelGridBooks->size());
    EXPECT_EQ(grid().ColCount(), 6);
    EXPECT_EQ(grid().GetHeaderText(5), kMitaka);
    // The library selection confirmed with OK: the columns follow it at once.
    form.Config().SetLibraryNames({kMitaka, QStringLiteral("品川区立図書館")});
    // The signal the settings' OK would send; the grid adds the second library as column 6
    // straight away.
    Q_EMIT form.LibrarySelectionChanged();
    EXPECT_EQ(grid().ColCount(), 7);
    EXPECT_EQ(grid().GetHeaderText(6), QStringLiteral("品川区立図書館"));
    QStringList items;
    // Separators are written as '-', so the grouping of the items is checked as well.
    for (QAction* action : form.PopupMenuGrid->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({QStringLiteral("URLをブラウザで開く(&U)"), QStringLiteral("コピー(&C)"),
                                  QStringLiteral("-"), QStringLiteral("金額でソートする"),
                                  QStringLiteral("発売日でソートする"),
                                  QStringLiteral("Amazonのランキングでソートする")}));

    // A right click makes the cell under the pointer current and opens the
    // menu, whose commands then act on that cell.
    Fill();
    QApplication::clipboard()->setText(QStringLiteral("old"));
    // Column 2 is the amount and row 2 is the second book, whose amount is 1500.
    const QPoint at = grid().CellRect(2, 2).center();
    // QTest's click sends only the press and release, which move the current cell, so the context
    // menu event is sent separately.
    QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid().viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid().viewport(), &click);
    ASSERT_TRUE(form.PopupMenuGrid->isVisible());
    EXPECT_EQ(grid().Col(), 2);
    EXPECT_EQ(grid().Row(), 2);
    // Clicks the copy item where it sits in the open menu, so the copy acts on the cell that the
    // right click chose.
    QTest::mouseClick(form.PopupMenuGrid, Qt::LeftButton, {},
                      form.PopupMenuGrid->actionGeometry(form.ActionGridCopyCellValue).center());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1500"));
}

TEST_F(FormMainGrid, CopiesTheTrimmedTextOfTheCurrentCellAndSaysSo)
{
    Fill();
    ASSERT_TRUE(grid().SetCurrentCell(1, 1));
    form.ActionGridCopyCellValue->trigger();
    // The copied title has no trailing space, while grid cell text such as '1500 ' keeps one.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Title 4101010013"));
    EXPECT_EQ(form.StatusBar1->currentMessage(), QStringLiteral("コピーしました。"));

    // A cell with no answer copies the empty text, and says so all the same.
    form.StatusBar1->clearMessage();
    // Row 3 had no bookseller answer, so its rank cell is empty.
    ASSERT_TRUE(grid().SetCurrentCell(3, 3));
    form.ActionGridCopyCellValue->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_EQ(form.StatusBar1->currentMessage(), QStringLiteral("コピーしました。"));
}

TEST_F(FormMainGrid, OpensTheUrlOfTheCurrentCell)
{
    UrlCapture capture;
    // Triggered on an empty grid: nothing is opened.
    form.ActionGridOpenUrl->trigger();
    Fill();
    ASSERT_TRUE(grid().SetCurrentCell(5, 1));
    form.ActionGridOpenUrl->trigger();
    ASSERT_TRUE(grid().SetCurrentCell(5, 2));
    form.ActionGridOpenUrl->trigger();
    ASSERT_TRUE(grid().SetCurrentCell(4, 2));
    form.ActionGridOpenUrl->trigger();
    ASSERT_TRUE(grid().SetCurrentCell(4, 3));
    form.ActionGridOpenUrl->trigger();
    // Only two URLs come out. The library cell with a record opens that record. A book cell opens
    // its row's detail page, even when the cell itself is empty. The × cell and the unanswered row
    // open nothing.
    EXPECT_EQ(capture.urls(), QStringList({kRecord, QStringLiteral("https://www.amazon.co.jp/dp/4003101014")}));
}

TEST_F(FormMainGrid, SortsWithTheHourglassAndShowsTheNewOrderBeforeTheCommandEnds)
{
    // Watches the viewport so that each sort is seen to repaint while the wait cursor is up.
    PaintWatch watch(grid().viewport());
    // Nothing to sort: the grid is repainted all the same.
    form.ActionGridSortBySalesRank->trigger();
    ASSERT_FALSE(watch.shapes.empty());
    EXPECT_EQ(watch.shapes.back(), Qt::WaitCursor);

    Fill();
    // The current cell is set before sorting, to check that it keeps its column and row.
    ASSERT_TRUE(grid().SetCurrentCell(2, 3));
    watch.shapes.clear();

    // Highest amount first: 1500, then 500, then the row with no amount.
    form.ActionGridSortByAmount->trigger();
    EXPECT_EQ(IsbnColumn(), QStringList({QStringLiteral("4003101014"), QStringLiteral("4101010013"),
                                         QStringLiteral("4061592181")}));
    ASSERT_FALSE(watch.shapes.empty());
    EXPECT_EQ(watch.shapes.back(), Qt::WaitCursor);
    // The override cursor has been popped by the time the command returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The current cell keeps its place and shows the record now there.
    EXPECT_EQ(grid().Col(), 2);
    EXPECT_EQ(grid().Row(), 3);

    watch.shapes.clear();
    // The two rows without a rank come first, in their earlier order, and rank 12 comes last.
    form.ActionGridSortBySalesRank->trigger();
    EXPECT_EQ(IsbnColumn(), QStringList({QStringLiteral("4003101014"), QStringLiteral("4061592181"),
                                         QStringLiteral("4101010013")}));
    ASSERT_FALSE(watch.shapes.empty());
    EXPECT_EQ(watch.shapes.back(), Qt::WaitCursor);

    watch.shapes.clear();
    // Newest first: 2010-12-01 before 2003-06, with the undated row last.
    form.ActionGridSortByPublicationDate->trigger();
    EXPECT_EQ(IsbnColumn(), QStringList({QStringLiteral("4003101014"), QStringLiteral("4101010013"),
                                         QStringLiteral("4061592181")}));
    ASSERT_FALSE(watch.shapes.empty());

    // Results that arrive after a sort land in the rows of their books.
    grid().SetLibraryResult(QStringLiteral("4061592181"), QString(), kMitaka);
    EXPECT_EQ(grid().GetCellText(5, 3), QStringLiteral("×"));
}

TEST_F(FormMainGrid, SavesTheGridAsCsvUnderTheChosenName)
{
    Fill();
    // Cancelled: nothing written.
    WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    form.ActionFileSaveToCsv->trigger();
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.csv")}).isEmpty());

    // A name without extension gets ".csv".
    WhenModal<QFileDialog>([this](QFileDialog* dialog) {
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("すべてのファイル (*)")}));
        SaveAs(dialog, CsvFile(QStringLiteral("results")));
    });
    QTest::mouseClick(form.ButtonSaveToCsv, Qt::LeftButton);
    // The typed name was 'results'; the file on disk has .csv appended.
    QFile saved(CsvFile(QStringLiteral("results.csv")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is written in Shift_JIS, so it is decoded with that code page before the
    // comparison.
    const QString text = DecodeCodePage(saved.readAll(), kCodePageShiftJis);
    // A header, then one CRLF-ended line per book. Titles are quoted and other fields are not, and
    // trailing spaces are gone. The library field holds the record URL, ×, or nothing. The
    // unanswered row is all empty fields.
    EXPECT_EQ(text, QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,三鷹市立図書館\r\n"
                                   "4101010013,\"Title 4101010013\",500,2003-06,12,%1\r\n"
                                   "4003101014,\"Title 4003101014\",1500,2010-12-01,,×\r\n"
                                   "4061592181,,,,,\r\n")
                        .arg(kRecord));
}

TEST_F(FormMainGrid, ReplacesAnExistingFileOnlyAfterConfirmation)
{
    const QString target = CsvFile(QStringLiteral("old.csv"));
    // 200 bytes of filler, so any rewrite is told apart from the original.
    folder.write(QStringLiteral("old.csv"), QByteArray(200, 'x'));
    bool asked = false;
    // The message-box handler is armed from inside the file-dialog handler, so it catches the
    // overwrite question that follows the typed name.
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        });
        SaveAs(dialog, target);
    });
    form.ActionFileSaveToCsv->trigger();
    EXPECT_TRUE(asked);
    // Without Fill the grid still holds one empty row, saved as six empty fields after the header.
    EXPECT_EQ(folder.read(QStringLiteral("old.csv")),
              EncodeCodePage(QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,三鷹市立図書館\r\n,,,,,\r\n"),
                             kCodePageShiftJis));
}

TEST_F(FormMainGrid, AFailedSaveReachesTheErrorDisplayAndKeepsTheOldFile)
{
    Fill();
    const QByteArray old(20, 'x');
    folder.write(QStringLiteral("kept.csv"), old);
    QStringList shown;
    // Messages meant for the user are captured here; the previous display is restored afterwards.
    const auto previous =
        TQuillmoorApplication::SetExceptionDisplay([&](const QString& message) { shown.append(message); });
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        SaveAs(dialog, CsvFile(QStringLiteral("kept.csv")));
    });
    {
        // Within this block, writes beyond 16 bytes fail, which is less than the CSV needs.
        const FileSizeLimit limit(16);
        QTest::mouseClick(form.ButtonSaveToCsv, Qt::LeftButton);
    }
    TQuillmoorApplication::SetExceptionDisplay(previous);
    // The failure is reported once.
    ASSERT_EQ(shown.size(), 1);
    // In the window's language, naming the file and why.
    EXPECT_EQ(shown[0], QStringLiteral("ファイル「%1」を作成できません。ファイルが大きすぎます。")
                            .arg(CsvFile(QStringLiteral("kept.csv"))));
    EXPECT_EQ(folder.read(QStringLiteral("kept.csv")), old);
}

TEST_F(FormMainGrid, ClearEmptiesTheMemoButLeavesTheResults)
{
    Fill();
    form.MemoIsbn->setPlainText(QStringLiteral("4101010013"));
    form.ActionIsbnClear->trigger();
    EXPECT_TRUE(form.MemoIsbn->toPlainText().isEmpty());
    // The header and the three filled rows remain.
    EXPECT_EQ(grid().RowCount(), 4);
    // Grid text keeps its trailing space, unlike the copy and the CSV output.
    EXPECT_EQ(grid().GetCellText(2, 2), QStringLiteral("1500 "));
}

TEST_F(FormMainGrid, ShowsSearchProgressOnTheRightBesideTheHints)
{
    // Hidden until a search starts.
    EXPECT_FALSE(form.SearchProgress->isVisible());
    form.SearchProgress->SetSearching(true);
    form.SearchProgress->SetProgress(3, 8);
    EXPECT_EQ(form.SearchProgress->CountText(), QStringLiteral("3/8"));
    EXPECT_EQ(form.SearchProgress->BarValue(), 3);
    EXPECT_EQ(form.SearchProgress->BarMaximum(), 8);
    form.StatusBar1->showMessage(QStringLiteral("検索を開始する"));
    // Lets the layout run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.SearchProgress->isVisible());
    EXPECT_EQ(form.StatusBar1->currentMessage(), QStringLiteral("検索を開始する"));
    // The widget sits in the right half of the status bar and ends within 40 pixels of its right
    // edge, while the hint stays shown.
    EXPECT_GT(form.SearchProgress->geometry().left(), form.StatusBar1->width() / 2);
    EXPECT_GT(form.SearchProgress->geometry().right(), form.StatusBar1->width() - 40);
    // Nothing expected yet: an empty bar, not a busy one.
    form.SearchProgress->SetProgress(0, 0);
    EXPECT_EQ(form.SearchProgress->CountText(), QStringLiteral("0/0"));
    // A QProgressBar whose maximum is 0 shows a busy indicator, so a total of 0 must still leave a
    // positive maximum.
    EXPECT_GT(form.SearchProgress->BarMaximum(), 0);
}

TEST_F(FormMainGrid, ABurstOfAnswersRedrawsTheProgressOnceAFrameAndEndsOnTheLastCount)
{
    form.SearchProgress->SetSearching(true);
    form.SearchProgress->SetProgress(0, 4000);
    QCoreApplication::processEvents();
    // Watches only the bar inside the widget, and only after the first layout, so that only the
    // burst's paints are counted.
    PaintWatch watch(form.SearchProgress->findChild<QProgressBar*>());
    QElapsedTimer clock;
    clock.start();
    // Events are processed after every update, so a paint per update would show up in the count.
    for (int delivered = 1; delivered <= 4000; ++delivered) {
        form.SearchProgress->SetProgress(delivered, 4000);
        QCoreApplication::processEvents();
    }
    // A frame at each end, and one more for a frame timer that fired late
    // on a busy machine and paints beside the next: a paint per answer would
    // be thousands.
    const qint64 frames = clock.elapsed() / 16 + 3;
    EXPECT_GE(watch.shapes.size(), 1u);
    EXPECT_LE(qint64(watch.shapes.size()), frames);
    form.SearchProgress->SetSearching(false);
    // Ending the search shows the last count, even if its frame was never painted.
    EXPECT_EQ(form.SearchProgress->CountText(), QStringLiteral("4000/4000"));
    EXPECT_EQ(form.SearchProgress->BarValue(), 4000);
}
