/*
 * Tests the filter bar over the results grid. The fixture writes a settings file naming two
 * libraries, opens the main form on it and fills the grid by hand with five books and their
 * answers, so most tests run without any search. The tests pick a kind in the combo and type text,
 * then check which ISBNs the grid shows and what the count label says. They also cover the cell
 * commands and colours, repainting and CSV saving. The last test filters during a real search
 * against fake services.
 */
#include "gui/book_pane.h"
#include "gui/filter_bar.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "gui/modal_driver.h"
#include "gui/paint_counter.h"
#include "gui/url_capture.h"
#include "pacing/service_clock.h"
#include "search/search_driver.h"
#include "support/calil_environment.h"
#include "support/fake_covers.h"
#include "support/held_answer.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "util/code_page.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kShinagawa = QStringLiteral("品川区立図書館");
// One book of each kind, and one still waiting for 品川.
const QString kKokoro = QStringLiteral("4101010137");   // 貸出可 at 三鷹
const QString kBotchan = QStringLiteral("4003101014");  // 貸出中 at 三鷹, 品川 failed
const QString kSanshiro = QStringLiteral("4101010145"); // held by neither
const QString kPython = QStringLiteral("4873113938");   // 三鷹 failed
const QString kWaiting = QStringLiteral("4061592181");  // 三鷹 ×, 品川 not yet
const QString kBotchanRecord = QStringLiteral("https://opac.example.mitaka/detail?id=2");

class FilterBar : public ::testing::Test
{
protected:
    FilterBar()
    {
        // The NDL entry points at the fake cover server, so the form's lookups there stay within
        // the test.
        folder.write(QStringLiteral("quillmoor.ini"),
                     QStringLiteral("[LIBRARY]\r\nLibraryNames=%1,%2\r\n[ENDPOINTS]\r\nNDL=%3\r\n")
                         .arg(kMitaka, kShinagawa, covers.baseUrl())
                         .toUtf8());
        form = std::make_unique<TFormMain>(folder.file(QStringLiteral("quillmoor.ini")));
        // A Qt-drawn dialog, unlike a native one, has the child line edit that SaveThrough fills
        // in.
        form->SaveDialogCsv->setOption(QFileDialog::DontUseNativeDialog);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        Fill();
    }

    void Fill()
    {
        TResultsTable& table = grid().Table();
        // The two library columns are set before the ISBN list and the answers, which name them.
        table.SetLibrariesWithLendingStatus({kMitaka, kShinagawa});
        grid().SetIsbnList({kKokoro, kBotchan, kSanshiro, kPython, kWaiting});
        const auto book = [](const QString& isbn, const QString& title, const QString& author, const QString& amount) {
            TBookData data;
            data.Isbn = isbn;
            data.Title = title;
            data.Author = author;
            data.Amount = amount;
            return data;
        };
        const std::vector<TBookData> batch{
            book(kKokoro, QStringLiteral("こころ"), QStringLiteral("夏目漱石"), QStringLiteral("432")),
            book(kBotchan, QStringLiteral("坊っちゃん"), QStringLiteral("夏目漱石"), QStringLiteral("518")),
            book(kSanshiro, QStringLiteral("三四郎"), QStringLiteral("夏目漱石"), QStringLiteral("605")),
            book(kPython, QStringLiteral("初めてのPython"), QStringLiteral("Mark Lutz"), QStringLiteral("4968"))};
        // kWaiting gets no book data, so its title, author and amount stay blank.
        grid().SetAmazonData(batch);
        table.SetLibraryAnswer(kKokoro, HeldAnswer(QStringLiteral("https://opac.example.mitaka/1"), QStringLiteral("貸出可")), kMitaka);
        // A default TLibraryAnswer counts as not held; kWaiting never gets one from 品川, so that
        // cell stays pending.
        table.SetLibraryAnswer(kKokoro, TLibraryAnswer(), kShinagawa);
        table.SetLibraryAnswer(kBotchan, HeldAnswer(kBotchanRecord, QStringLiteral("貸出中")), kMitaka);
        table.SetLibraryAnswer(kBotchan, TLibraryAnswer::Failure(QStringLiteral("HTTP 503")), kShinagawa);
        table.SetLibraryAnswer(kSanshiro, TLibraryAnswer(), kMitaka);
        table.SetLibraryAnswer(kSanshiro, TLibraryAnswer(), kShinagawa);
        table.SetLibraryAnswer(kPython, TLibraryAnswer::Failure(QStringLiteral("接続できません")), kMitaka);
        table.SetLibraryAnswer(kPython, TLibraryAnswer(), kShinagawa);
        table.SetLibraryAnswer(kWaiting, TLibraryAnswer(), kMitaka);
    }

    TGridBooks& grid() { return *form->GridBooks; }
    TFilterBar& bar() { return *form->FilterBar; }
    void ChooseKind(const QString& caption)
    {
        // findText gives -1 for a caption the combo lacks; the assertion then stops this helper
        // before the index is set.
        const int index = bar().ComboKind->findText(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        bar().ComboKind->setCurrentIndex(index);
    }
    // One key a character, as typed; QTest's key clicks know only ASCII.
    void Type(const QString& text)
    {
        bar().EditText->clear();
        for (const QChar c : text) {
            // The key code is 0 and the character goes in as the event's text, which the line edit
            // inserts even for Japanese.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(bar().EditText, &key);
        }
        ASSERT_EQ(bar().EditText->text(), text);
    }
    // The ISBN column as the grid shows it.
    QStringList Shown()
    {
        QStringList isbns;
        // Row 0 holds the captions, so book rows start at 1.
        for (int row = 1; row < grid().RowCount(); ++row)
            isbns.append(grid().GetCellText(0, row));
        return isbns;
    }
    QColor Background(int column, int row)
    {
        const QRect rect = grid().CellRect(column, row);
        // Samples one pixel in from the cell's bottom-left corner, inside the gridlines, from a
        // grab of the whole viewport.
        return grid().viewport()->grab().toImage().pixelColor(rect.left() + 1, rect.bottom() - 1);
    }
    // The first field of every line after the header.
    QStringList SavedIsbns(const QString& name)
    {
        const QStringList lines = DecodeCodePage(folder.read(name), kCodePageShiftJis).split(QStringLiteral("\r\n"));
        QStringList isbns;
        // Splitting on CRLF leaves the header first and an empty string after the final CRLF;
        // mid(1, size - 2) drops both, so a header with two rows gives four parts and keeps the
        // middle two.
        for (const QString& line : lines.mid(1, lines.size() - 2))
            isbns.append(line.section(u',', 0, 0));
        return isbns;
    }
    void SaveThrough(QAction* command, const QString& name)
    {
        // The dialog handler is set up before the command that opens the dialog; it types the name
        // and presses Return to accept.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        });
        command->trigger();
    }

    TempFolder folder;
    FakeCovers covers;
    // Declared last, the form is destroyed before the folder and the fake server it uses.
    std::unique_ptr<TFormMain> form;
};

} // namespace

TEST_F(FilterBar, EachKindShowsItsRowsAndCountsThemAgainstAllRows)
{
    EXPECT_EQ(Shown(), QStringList({kKokoro, kBotchan, kSanshiro, kPython, kWaiting}));
    EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("すべて 5 / 5 冊"));
    // Only kKokoro can be borrowed now, and kBotchan counts as held though it is out. kSanshiro
    // alone is held nowhere, since kPython has a failure and kWaiting still waits, and kBotchan
    // and kPython each have a failed cell. The label reads the kind, the shown count, then the
    // total of five.
    const std::vector<std::pair<QString, QStringList>> kinds{
        {QStringLiteral("今借りられる"), {kKokoro}},
        {QStringLiteral("どこかにある"), {kKokoro, kBotchan}},
        {QStringLiteral("どこにもない"), {kSanshiro}},
        {QStringLiteral("エラーあり"), {kBotchan, kPython}}};
    for (const auto& [caption, isbns] : kinds) {
        ChooseKind(caption);
        EXPECT_EQ(Shown(), isbns) << caption.toStdString();
        EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("%1 %2 / 5 冊").arg(caption).arg(isbns.size()));
    }
    // A kind that none has leaves one blank row, not one waiting for answers.
    Type(QStringLiteral("三四郎"));
    ASSERT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(grid().GetCellText(2, 1), QString());
    EXPECT_EQ(Background(2, 1), grid().palette().color(QPalette::Base));
    EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("エラーあり 0 / 5 冊"));
}

TEST_F(FilterBar, TheTextFindsTitlesAuthorsAndIsbnsAsItIsTyped)
{
    Type(QStringLiteral("漱石"));
    EXPECT_EQ(Shown(), QStringList({kKokoro, kBotchan, kSanshiro}));
    EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("すべて 3 / 5 冊"));
    // Lower-case "python" finds the title written "Python", so matching ignores case.
    Type(QStringLiteral("python"));
    EXPECT_EQ(Shown(), QStringList({kPython}));
    // The ISBN-13 of 4003101014, typed with hyphens.
    Type(QStringLiteral("978-4-00-310101"));
    // The typed text is twelve digits without the check digit, so a part of the ISBN-13, hyphens
    // aside, is enough.
    EXPECT_EQ(Shown(), QStringList({kBotchan}));
    Type(QStringLiteral("漱石"));
    // Text and kind narrow the rows together; clearing the text and choosing kAllKinds brings all
    // five back.
    ChooseKind(QStringLiteral("どこかにある"));
    EXPECT_EQ(Shown(), QStringList({kKokoro, kBotchan}));
    EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("どこかにある 2 / 5 冊"));
    bar().EditText->clear();
    ChooseKind(TFilterBar::kAllKinds);
    EXPECT_EQ(Shown(), QStringList({kKokoro, kBotchan, kSanshiro, kPython, kWaiting}));
}

TEST_F(FilterBar, EveryCommandOnACellMeansTheRecordShownThere)
{
    // 坊っちゃん is current, and stays so while it shows.
    ASSERT_TRUE(grid().SetCurrentCell(1, 2));
    ChooseKind(QStringLiteral("エラーあり"));
    // Under エラーあり, kBotchan is the first shown row, and the current row moves with it.
    EXPECT_EQ(grid().Row(), 1);
    const int mitaka = grid().Table().FirstLibraryColumn();
    const int shinagawa = mitaka + 1;
    ASSERT_TRUE(WaitUntil([&] { return form->BookPane->LabelTitle->text() == QStringLiteral("坊っちゃん"); }));

    UrlCapture browser;
    ASSERT_TRUE(grid().SetCurrentCell(mitaka, 1));
    // Row 1 is now kBotchan, so opening the 三鷹 cell gives kBotchan's record URL; row 2 is kPython,
    // whose title is copied.
    form->ActionGridOpenUrl->trigger();
    EXPECT_EQ(browser.urls(), QStringList({kBotchanRecord}));
    ASSERT_TRUE(grid().SetCurrentCell(1, 2));
    form->ActionGridCopyCellValue->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("初めてのPython"));
    ASSERT_TRUE(WaitUntil([&] { return form->BookPane->LabelTitle->text() == QStringLiteral("初めてのPython"); }));

    EXPECT_EQ(grid().CellTip(shinagawa, 1), QStringLiteral("HTTP 503"));
    EXPECT_EQ(grid().CellTip(mitaka, 2), QStringLiteral("接続できません"));
    // kBotchan is out at 三鷹 and failed at 品川, so the 三鷹 cell and the availability cell take the
    // out colour and the 品川 cell the failure colour.
    EXPECT_EQ(Background(mitaka, 1), TGridBooks::kOutCellColor);
    EXPECT_EQ(Background(shinagawa, 1), TGridBooks::kFailedCellColor);
    EXPECT_EQ(Background(grid().Table().AvailabilityColumn(), 1), TGridBooks::kOutCellColor);
}

TEST_F(FilterBar, AnAnswerPaintsTheGridOnlyWhereTheFilterShowsItsRow)
{
    PaintCounter counter;
    ChooseKind(QStringLiteral("エラーあり"));
    QTest::qWait(50);
    // The counter is installed after a short wait, so paints caused by choosing the kind are not
    // counted.
    grid().viewport()->installEventFilter(&counter);
    // 品川 answers for a hidden row that stays hidden.
    grid().Table().SetLibraryAnswer(kWaiting, TLibraryAnswer(), kShinagawa);
    // Three follow periods give the grid time to react; a row that stays hidden must cause no
    // paint and no change to the count.
    QTest::qWait(3 * TFilteredRows::kFollowMs);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("エラーあり 2 / 5 冊"));
    // 品川 could not be asked about 三四郎 after all: its row comes in between
    // the two, and every row from there on is painted.
    grid().Table().SetLibraryAnswer(kSanshiro, TLibraryAnswer::Failure(QStringLiteral("HTTP 500")), kShinagawa);
    // kSanshiro now has a failure, so it shows, placed between the other two in list order.
    ASSERT_TRUE(WaitUntil([&] { return Shown() == QStringList({kBotchan, kSanshiro, kPython}); }));
    QTest::qWait(50);
    EXPECT_GE(counter.paints, 1);
    // Row 1, kBotchan, sits above the inserted row and is not repainted; rows 2 and 3 are.
    EXPECT_FALSE(counter.painted.contains(grid().CellRect(2, 1).center()));
    EXPECT_TRUE(counter.painted.contains(grid().CellRect(2, 2).center()));
    EXPECT_TRUE(counter.painted.contains(grid().CellRect(2, 3).center()));
    EXPECT_EQ(bar().LabelCount->text(), QStringLiteral("エラーあり 3 / 5 冊"));
}

TEST_F(FilterBar, SavingTheShownRowsWritesThemInTheirOrderAndTheOtherCommandWritesAll)
{
    ChooseKind(QStringLiteral("エラーあり"));
    // Sorting by amount puts 4968 before 518; in the full list 605 comes between them, 432
    // follows, and kWaiting, with no amount, comes last.
    form->ActionGridSortByAmount->trigger();
    EXPECT_EQ(Shown(), QStringList({kPython, kBotchan}));
    SaveThrough(form->ActionFileSaveShownToCsv, QStringLiteral("shown.csv"));
    SaveThrough(form->ActionFileSaveToCsv, QStringLiteral("all.csv"));
    EXPECT_EQ(SavedIsbns(QStringLiteral("shown.csv")), QStringList({kPython, kBotchan}));
    EXPECT_EQ(SavedIsbns(QStringLiteral("all.csv")), QStringList({kPython, kSanshiro, kBotchan, kKokoro, kWaiting}));
    // section at '\n' leaves the '\r' on the header, which the other file's CRLF first line also
    // has, so startsWith compares the whole first line.
    const QString header = DecodeCodePage(folder.read(QStringLiteral("all.csv")), kCodePageShiftJis).section(u'\n', 0, 0);
    EXPECT_TRUE(DecodeCodePage(folder.read(QStringLiteral("shown.csv")), kCodePageShiftJis).startsWith(header));
    EXPECT_TRUE(header.contains(QStringLiteral("借りられる所"))) << header.toStdString();
}

TEST(FilterDuringASearch, RowsOfTheKindAppearAsTheirAnswersComeAndKeepToTheSort)
{
    CalilEnvironment env;
    env.search().bookseller().AddBooks(FakeBookseller::SampleBooks());
    const QString ranking = QStringLiteral("4061313592");
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Mitaka"), QStringLiteral("https://opac.example.mitaka/1"),
                     {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
    env.calil().Hold(kBotchan, QStringLiteral("Tokyo_Mitaka"), kBotchanRecord, {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
    // 坊っちゃん's answer comes with the poll the fake holds back.
    env.calil().SetRunningAnswers(kBotchan, QStringLiteral("Tokyo_Mitaka"), 2);
    env.calil().HoldAnswersAfter(2);
    TFormMain form(env.WriteSettings({kMitaka}));
    form.SearchDriver().SetServiceClock(TServiceClock::Accelerated(50));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TGridBooks& grid = *form.GridBooks;
    // The kind is chosen before the search starts, so rows appear only as their answers qualify
    // them.
    form.FilterBar->ComboKind->setCurrentIndex(form.FilterBar->ComboKind->findText(QStringLiteral("今借りられる")));
    const auto shown = [&] {
        QStringList isbns;
        for (int row = 1; row < grid.RowCount(); ++row)
            isbns.append(grid.GetCellText(0, row));
        return isbns;
    };

    form.MemoIsbn->setPlainText(QStringList({kKokoro, kBotchan, ranking}).join(u'\n'));
    form.ActionIsbnFind->trigger();
    // While the search is still running, only kKokoro qualifies; the count is against all three
    // ISBNs asked.
    ASSERT_TRUE(WaitUntil([&] { return shown() == QStringList({kKokoro}); })) << shown().join(u' ').toStdString();
    EXPECT_EQ(form.FilterBar->LabelCount->text(), QStringLiteral("今借りられる 1 / 3 冊"));
    EXPECT_TRUE(form.SearchDriver().IsSearching());
    // Releasing the held-back answers lets kBotchan's answer come in and the search finish.
    env.calil().Release();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }));
    ASSERT_TRUE(WaitUntil([&] { return shown() == QStringList({kKokoro, kBotchan}); })) << shown().join(u' ').toStdString();
    EXPECT_EQ(form.FilterBar->LabelCount->text(), QStringLiteral("今借りられる 2 / 3 冊"));

    ASSERT_TRUE(grid.SetCurrentCell(2, 2));
    // After sorting, kBotchan leads, but the current row stays at index 2, which now holds
    // kKokoro; its cell in column 2 reads "432 " with a trailing space.
    form.ActionGridSortByAmount->trigger();
    EXPECT_EQ(shown(), QStringList({kBotchan, kKokoro}));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.GetCellText(2, 2), QStringLiteral("432 "));
}
