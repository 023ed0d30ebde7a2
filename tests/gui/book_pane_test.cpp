/*
 * Tests the book pane of the main window. Selecting a grid row shows that book's title, facts,
 * per-library answers, other editions and cover. The cover is fetched from a fake cover server,
 * credited by its source, and written to a cover folder under a scoped cache home, so reselecting
 * the row reads it from disk. The BookPane fixture writes a settings file naming two libraries and
 * pointing the NDL endpoint at the fake server, opens the main window, and fills three rows, so
 * tests call Open before Fill and Select. Further tests cover stalled and non-picture answers, the
 * View menu toggle and what it saves, and the pane's buttons.
 */
#include "books/isbn.h"
#include "covers/cover_folder.h"
#include "gui/book_pane.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "gui/url_capture.h"
#include "results/cover_credit.h"
#include "support/fake_covers.h"
#include "support/scoped_cache_home.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// ISBN-10 values; cover URLs and files are keyed by their ISBN-13 form through Isbn13Form.
const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kSanshiro = QStringLiteral("4101010145");
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kShinagawa = QStringLiteral("品川区立図書館");
const QString kRecord = QStringLiteral("https://opac.example.mitaka/detail?id=1");

// A real, decodable 30×45 image, so the pane can turn it into a pixmap.
QByteArray Png()
{
    QImage image(30, 45, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

class BookPane : public ::testing::Test
{
protected:
    void Open(const QString& extraSettings = QString())
    {
        // Uses CRLF line ends and points the NDL endpoint at the fake server's base URL.
        // extraSettings is appended after the last section, so it can add whole sections.
        folder.write(QStringLiteral("quillmoor.ini"),
                     (QStringLiteral("[LIBRARY]\r\nLibraryNames=%1,%2\r\n[ENDPOINTS]\r\nNDL=%3\r\n")
                          .arg(kMitaka, kShinagawa, covers.baseUrl()) +
                      extraSettings)
                         .toUtf8());
        form = std::make_unique<TFormMain>(folder.file(QStringLiteral("quillmoor.ini")));
        form->show();
        // Waiting for exposure makes later clicks and grabs reach a visible window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Three rows: こころ held by 三鷹 (and on the shelf), 坊っちゃん by none.
    void Fill()
    {
        TGridBooks& grid = *form->GridBooks;
        // Only the first row gets book data below; the other two rows keep just their ISBNs.
        grid.SetIsbnList({kKokoro, kBotchan, kSanshiro});
        TBookData kokoro;
        kokoro.Isbn = kKokoro;
        kokoro.Title = QStringLiteral("こころ (新潮文庫)");
        kokoro.Amount = QStringLiteral("432");
        kokoro.PublicationDate = QStringLiteral("1952-02-18");
        const std::vector<TBookData> batch{kokoro};
        grid.SetAmazonData(batch);
        TLibraryAnswer found = TLibraryAnswer::FromSearchResult(kRecord);
        found.Status = QStringLiteral("貸出可");
        grid.Table().SetLibraryAnswer(kKokoro, found, kMitaka);
        // The second library's answer for the first book is a failure, which the pane lists as
        // エラー.
        grid.Table().SetLibraryAnswer(kKokoro, TLibraryAnswer::Failure(QStringLiteral("接続できません")), kShinagawa);
    }
    // Column 1 of the given row. Rows count from 1 for the first book, as rows[row - 1] in the
    // tests relies on.
    void Select(int row) { ASSERT_TRUE(form->GridBooks->SetCurrentCell(1, row)); }
    TBookPane& pane() { return *form->BookPane; }
    // A cover counts as shown only when the label holds a pixmap.
    bool CoverShown() { return !pane().CoverImage->pixmap().isNull(); }
    // The row of the book is shown, with neither a picture nor the
    // placeholder: it has no cover.
    bool ShowsNoCoverOf(const QString& isbn)
    {
        // The wanted URL must be this ISBN's, so an empty pane left over from another row cannot
        // pass.
        return pane().WantedCover().url == covers.UrlOf(Isbn13Form(isbn)) && !CoverShown() &&
               pane().CoverImage->text().isEmpty();
    }
    QString CoverFile(const QString& isbn)
    {
        // Builds a folder on the cover path under the scoped cache home only to compute the file
        // name for this ISBN's cover URL.
        return TCoverFolder(QDir(cacheHome.folder()).filePath(QStringLiteral("covers")))
            .FileOf(covers.UrlOf(Isbn13Form(isbn)));
    }
    QStringList LibraryLines()
    {
        QStringList lines;
        for (int i = 0; i < pane().ListLibraries->count(); ++i)
            lines.append(pane().ListLibraries->item(i)->text());
        return lines;
    }

    // Declared first, so it is constructed before the form and destroyed after it.
    ScopedCacheHome cacheHome;
    FakeCovers covers;
    TempFolder folder;
    std::unique_ptr<TFormMain> form;
};

} // namespace

TEST_F(BookPane, ShowsTheRowWithItsCoverAndCreditAndReadsTheCoverFromTheFolderAfterwards)
{
    covers.Serve(Isbn13Form(kKokoro), Png());
    Open();
    Fill();
    Select(1);
    // The cover arrives asynchronously; WaitUntil keeps the event loop running until it is shown.
    ASSERT_TRUE(WaitUntil([&] { return CoverShown(); }));
    EXPECT_EQ(pane().CoverCredit->text(), QStringLiteral("書影: 国立国会図書館サーチ"));
    EXPECT_EQ(pane().LabelTitle->text(), QStringLiteral("こころ (新潮文庫)"));
    // The price is the stored amount 432 with 円 appended.
    EXPECT_EQ(pane().LabelFacts->text(), QStringLiteral("ISBN: 4101010137\n発売日: 1952-02-18\n価格: 432円"));
    EXPECT_EQ(LibraryLines(), QStringList({kMitaka + QStringLiteral(": 貸出可"), kShinagawa + QStringLiteral(": エラー")}));
    // The fetched bytes are expected in the cover folder unchanged.
    QFile kept(CoverFile(kKokoro));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), Png());

    // An answer that comes while the row is shown is shown at once.
    Select(2);
    ASSERT_TRUE(WaitUntil([&] { return ShowsNoCoverOf(kBotchan); }));
    EXPECT_EQ(LibraryLines(), QStringList({kMitaka + QStringLiteral(": 未回答"), kShinagawa + QStringLiteral(": 未回答")}));
    // An empty record address from the first library is expected to read as 所蔵なし.
    form->GridBooks->SetLibraryResult(kBotchan, QString(), kMitaka);
    ASSERT_TRUE(WaitUntil([&] { return LibraryLines().value(0) == kMitaka + QStringLiteral(": 所蔵なし"); }));

    Select(1);
    ASSERT_TRUE(WaitUntil([&] { return CoverShown(); }));
    // Still one request after reselecting the row: the picture came from the folder, not the
    // server.
    EXPECT_EQ(covers.requestCount(Isbn13Form(kKokoro)), 1);
}

TEST_F(BookPane, AStalledCoverServerNeverHoldsTheWindowAndClosingIsPrompt)
{
    // The server holds the first book's cover request open and serves the second book's.
    covers.Stall(Isbn13Form(kKokoro));
    covers.Serve(Isbn13Form(kBotchan), Png());
    Open();
    Fill();
    Select(1);
    ASSERT_TRUE(WaitUntil([&] { return covers.requestCount(Isbn13Form(kKokoro)) == 1; }));
    // While the server holds the request, the window's events are served.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer ticks only while the event loop is free, so twenty ticks show the
    // pending request does not block the window.
    ticker.start(0);
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 20; }));
    // While the stalled fetch is pending, the pane shows the placeholder text.
    EXPECT_EQ(pane().CoverImage->text(), TBookPane::kCoverComing);
    Select(2);
    // Another row's cover is still fetched and shown while the first request hangs.
    ASSERT_TRUE(WaitUntil([&] { return CoverShown(); }));

    Select(1);
    // Reselecting the stalled row makes a second request reach the server before the window
    // closes.
    ASSERT_TRUE(WaitUntil([&] { return covers.requestCount(Isbn13Form(kKokoro)) == 2; }));
    QElapsedTimer clock;
    clock.start();
    form->close();
    form.reset();
    // Closing and destroying the window with that request still held must take under two seconds.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(BookPane, A404OrAnAnswerThatIsNoPictureShowsNoCoverAndNoBox)
{
    // Three kinds of no-picture answer: a 404 page, an HTML page with status 200, and non-image
    // bytes labelled as JPEG.
    covers.Answer(Isbn13Form(kKokoro), 404, "<html>not found</html>");
    covers.Answer(Isbn13Form(kBotchan), 200, "<html>no image</html>");
    // Told to be a picture, but is none.
    covers.Answer(Isbn13Form(kSanshiro), 200, "GIF? no", "image/jpeg");
    Open();
    Fill();
    const QStringList rows{kKokoro, kBotchan, kSanshiro};
    // Row 1 is visited twice, to show that a failed answer is not fetched again.
    for (int row : {1, 2, 3, 1}) {
        Select(row);
        ASSERT_TRUE(WaitUntil([&] { return ShowsNoCoverOf(rows[row - 1]); })) << row;
        EXPECT_EQ(pane().CoverCredit->text(), QString()) << row;
    }
    for (const QString& isbn : {kKokoro, kBotchan, kSanshiro}) {
        // One request each and no file left behind: failed answers are not stored as covers.
        EXPECT_EQ(covers.requestCount(Isbn13Form(isbn)), 1) << isbn.toStdString();
        EXPECT_FALSE(QFileInfo::exists(CoverFile(isbn))) << isbn.toStdString();
    }
    // No error dialog is left open by any of the failures.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(BookPane, TheViewMenuHidesThePaneAndOnlyAHiddenPaneIsWrittenDown)
{
    // Written from scratch by a window that was left as it came.
    const QString untouched = folder.file(QStringLiteral("untouched.ini"));
    const QString hidden = folder.file(QStringLiteral("hidden.ini"));
    {
        // Never shown or changed; the file it writes is the baseline for comparison.
        TFormMain window(untouched);
    }
    {
        TFormMain window(hidden);
        window.show();
        QMenu* view = nullptr;
        // Finds the View menu by its caption; view stays null if no caption matches.
        for (QAction* menu : window.menuBar()->actions())
            view = menu->text() == QStringLiteral("表示(&V)") ? menu->menu() : view;
        ASSERT_NE(view, nullptr);
        // The pane toggle must be the first item of that menu.
        ASSERT_EQ(view->actions().value(0), window.ActionViewBookPane);
        EXPECT_EQ(window.ActionViewBookPane->text(), QStringLiteral("本の詳細"));
        EXPECT_TRUE(window.ActionViewBookPane->isChecked());
        EXPECT_TRUE(window.PanelBookPane->isVisible());
        window.ActionViewBookPane->trigger();
        EXPECT_FALSE(window.PanelBookPane->isVisible());
    }
    // Hiding the pane adds exactly one [VIEW] section to what an untouched window writes.
    EXPECT_EQ(folder.read(QStringLiteral("untouched.ini")) + "[VIEW]\r\nBookPane=0\r\n\r\n",
              folder.read(QStringLiteral("hidden.ini")));
    {
        TFormMain window(hidden);
        window.show();
        EXPECT_FALSE(window.ActionViewBookPane->isChecked());
        EXPECT_FALSE(window.PanelBookPane->isVisible());
        window.ActionViewBookPane->trigger();
        EXPECT_TRUE(window.PanelBookPane->isVisible());
    }
    // Showing the pane again removes the entry, so the file matches the baseline byte for byte.
    EXPECT_EQ(folder.read(QStringLiteral("hidden.ini")), folder.read(QStringLiteral("untouched.ini")));
}

TEST_F(BookPane, ItsButtonsOpenTheChosenLibrarysRecordAndCalilsPage)
{
    Open();
    Fill();
    UrlCapture capture;
    Select(1);
    ASSERT_TRUE(WaitUntil([&] { return pane().ListLibraries->count() == 2; }));
    // The library that holds the book is chosen; one that failed has no page.
    EXPECT_EQ(pane().ListLibraries->currentRow(), 0);
    // The clicks open the first library's record and the Calil page for the ISBN, captured in
    // click order.
    QTest::mouseClick(pane().ButtonOpenRecord, Qt::LeftButton);
    QTest::mouseClick(pane().ButtonOpenCalil, Qt::LeftButton);
    // The second library's answer failed, so with it selected there is no record to open.
    pane().ListLibraries->setCurrentRow(1);
    EXPECT_FALSE(pane().ButtonOpenRecord->isEnabled());
    EXPECT_EQ(capture.urls(), QStringList({kRecord, QStringLiteral("https://calil.jp/book/4101010137")}));
}

TEST_F(BookPane, ShowsTheFactsTheBuildingsAndTheCoverTheBookDataNamesWithItsCredit)
{
    // openBD named this book's cover: it is fetched from there and credited
    // to openBD, not NDL's thumbnail of the ISBN.
    const QString openBdCover = covers.UrlOf(QStringLiteral("9784000000019"));
    covers.Serve(QStringLiteral("9784000000019"), Png());
    Open();
    Fill();
    // Takes the row's current data and sends it again with author, publisher and an openBD cover
    // URL added.
    TBookData kokoro = form->GridBooks->Table().Books().front();
    kokoro.Author = QStringLiteral("夏目漱石");
    kokoro.Publisher = QStringLiteral("新潮社");
    kokoro.CoverUrl = openBdCover;
    kokoro.CoverSource = kCoverFromOpenBd;
    const std::vector<TBookData> batch{kokoro};
    form->GridBooks->SetAmazonData(batch);
    TLibraryAnswer found = TLibraryAnswer::FromSearchResult(kRecord);
    found.Status = QStringLiteral("貸出可");
    // Branch statuses are expected in full-width parentheses after the library's overall status,
    // joined by " / ".
    found.Branches = {{QStringLiteral("本館"), QStringLiteral("貸出中")}, {QStringLiteral("駅前"), QStringLiteral("貸出可")}};
    form->GridBooks->Table().SetLibraryAnswer(kKokoro, found, kMitaka);

    Select(1);
    ASSERT_TRUE(WaitUntil([&] { return CoverShown(); })) << pane().WantedCover().url.toStdString();
    EXPECT_EQ(pane().WantedCover().url, openBdCover);
    EXPECT_EQ(pane().CoverCredit->text(), QStringLiteral("書影: openBD"));
    // Author and publisher lines come before the ISBN line.
    EXPECT_TRUE(pane().LabelFacts->text().startsWith(QStringLiteral("著者: 夏目漱石\n出版社: 新潮社\n")))
        << pane().LabelFacts->text().toStdString();
    EXPECT_EQ(LibraryLines().value(0), kMitaka + QStringLiteral(": 貸出可（本館: 貸出中 / 駅前: 貸出可）"));
}

TEST_F(BookPane, ListsTheOtherEditionsWithWhatEachLibrarySaidOfThem)
{
    Open();
    Fill();
    TBookData bunko;
    bunko.Isbn = QStringLiteral("9784101010014");
    bunko.Series = QStringLiteral("新潮文庫");
    bunko.PublicationDate = QStringLiteral("2012-05");
    TBookData tankobon;
    tankobon.Isbn = QStringLiteral("9784103010012");
    tankobon.Publisher = QStringLiteral("新潮社");
    tankobon.PublicationDate = QStringLiteral("1998-10");
    TResultsTable& table = form->GridBooks->Table();
    // Two other editions of the first book, one with a series and one with only a publisher.
    table.SetOtherEditions(kKokoro, {bunko, tankobon});
    // A default answer from the second library reads as 蔵書なし.
    table.SetOtherEditionAnswer(kKokoro, kShinagawa, bunko.Isbn, TLibraryAnswer());
    TLibraryAnswer onShelf = TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example.mitaka/bunko"));
    onShelf.Status = QStringLiteral("貸出可");
    table.SetOtherEditionAnswer(kKokoro, kMitaka, bunko.Isbn, onShelf);

    Select(1);
    ASSERT_TRUE(WaitUntil([&] { return pane().LabelEditions->isVisible(); }));
    // Each line shows the series or publisher, the year of its date, the ISBN, then the library
    // answers if any exist. The second edition has no answers, so its line ends at the ISBN.
    EXPECT_EQ(pane().LabelEditions->text(),
              QStringLiteral("他の版:\n新潮文庫 2012 ISBN 9784101010014 — 三鷹市立図書館: 貸出可、品川区立図書館: 蔵書なし\n"
                             "新潮社 1998 ISBN 9784103010012"));
    Select(2);
    // The second row has no book data, so an empty title marks it as shown; the editions label
    // must then be hidden and cleared.
    ASSERT_TRUE(WaitUntil([&] { return pane().LabelTitle->text().isEmpty(); }));
    EXPECT_FALSE(pane().LabelEditions->isVisible());
    EXPECT_TRUE(pane().LabelEditions->text().isEmpty());
}
