/*
 * Runs whole searches from the main window against fake bookseller, catalogue, openBD and NDL
 * services supplied by SearchEnvironment. Open writes settings for the chosen libraries, with or
 * without an access key, and builds the window. Find types ISBNs into the memo and clicks find,
 * waiting only until the cache has been read; Finished then waits for the search to end. Commands
 * returns the enabled state of find, clear and cancel, after checking that each button agrees with
 * its action; tests compare it with the start, rest and searching states. The tests cover
 * progress, cancelling, the missing-key warning and its keyless choice, catalogue and network
 * failures, invalid lines, and closing mid-search.
 */
#include "config/app_config.h"
#include "gui/form_config_general.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "gui/modal_driver.h"
#include "gui/quillmoor_application.h"
#include "gui/search_progress.h"
#include "search/search_driver.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kMatsue = QStringLiteral("松江市立図書館");
const QString kMitaka = QStringLiteral("三鷹市立図書館");

class FormMainSearch : public ::testing::Test
{
protected:
    // Each test's bookseller holds the sample books.
    void SetUp() override { env.bookseller().AddBooks(FakeBookseller::SampleBooks()); }

    void Open(const QStringList& libraries, bool withKey = true)
    {
        // Kept so that tests can read the file back after the window is gone.
        settingsFile = env.WriteSettings(libraries, withKey);
        form = std::make_unique<TFormMain>(settingsFile);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void Find(const QStringList& lines)
    {
        form->MemoIsbn->setPlainText(lines.join(u'\n'));
        QTest::mouseClick(form->ButtonIsbnFind, Qt::LeftButton);
        // What the cache knows comes in on the main thread's turns; the
        // tests that wait on the fakes without turning it start after.
        WaitUntil([this] { return !form->SearchDriver().IsReadingCache(); });
    }
    bool Finished() { return WaitUntil([this] { return !form->SearchDriver().IsSearching(); }); }

    // find, clear, cancel: the commands and the buttons that show them.
    std::tuple<bool, bool, bool> Commands() const
    {
        // Each button must mirror the enabled state of its action.
        EXPECT_EQ(form->ButtonIsbnFind->isEnabled(), form->ActionIsbnFind->isEnabled());
        EXPECT_EQ(form->ButtonIsbnSearchCancel->isEnabled(), form->ActionIsbnSearchCancel->isEnabled());
        return {form->ActionIsbnFind->isEnabled(), form->ActionIsbnClear->isEnabled(),
                form->ActionIsbnSearchCancel->isEnabled()};
    }
    // At start even cancel is enabled; it turns off once a search ends, or when it is pressed with
    // no search running.
    static constexpr std::tuple<bool, bool, bool> kAtStart{true, true, true};
    static constexpr std::tuple<bool, bool, bool> kAtRest{true, true, false};
    static constexpr std::tuple<bool, bool, bool> kSearching{false, false, true};

    SearchEnvironment env;
    QString settingsFile;
    std::unique_ptr<TFormMain> form; // last: goes before the fakes
};

} // namespace

TEST_F(FormMainSearch, CommandsAndProgressFollowAWholeSearch)
{
    // Only this catalogue holds the first book, and its 150 ms delay keeps the search running long
    // enough to see the searching state.
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
    env.catalogue(CatalogueKind::Matsue).SetDelay(std::chrono::milliseconds(150));
    Open({kMatsue, kMitaka});
    EXPECT_EQ(Commands(), kAtStart);
    EXPECT_FALSE(form->SearchProgress->isVisible());

    // The last line is not an ISBN.
    Find({QStringLiteral("978-4-10-101013-7"), QStringLiteral("4-00-310101-4"), QStringLiteral("short")});
    EXPECT_EQ(Commands(), kSearching);
    EXPECT_TRUE(form->SearchProgress->isVisible());
    EXPECT_EQ(form->SearchProgress->BarMaximum(), 3 * 2);
    // The bar's total is 6 for this search, and the grid has the header and two rows, so the line
    // 'short' got no row.
    EXPECT_EQ(form->GridBooks->RowCount(), 3);

    ASSERT_TRUE(Finished());
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(form->SearchProgress->isVisible());
    EXPECT_EQ(form->SearchProgress->CountText(), QStringLiteral("6/6"));
    // The title ends in a space, as grid cell text does.
    EXPECT_EQ(form->GridBooks->GetCellText(1, 1), QStringLiteral("こころ (新潮文庫) "));
    EXPECT_EQ(form->GridBooks->GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kKokoro));
    // Neither catalogue holds the second book, so both of its library cells show ×.
    EXPECT_EQ(form->GridBooks->GetCellText(5, 2), QStringLiteral("×"));
    EXPECT_EQ(form->GridBooks->GetCellText(6, 2), QStringLiteral("×"));
}

TEST_F(FormMainSearch, CancelRestoresTheCommandsAtOnceAndLateAnswersStayOut)
{
    // Before any search, cancelling only disables itself.
    Open({kMatsue});
    // With no search running, cancel only turns itself off.
    form->ActionIsbnSearchCancel->trigger();
    EXPECT_EQ(Commands(), kAtRest);

    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1")});
    // Requests are held unanswered until released, so the search stays open at a known point.
    env.catalogue(CatalogueKind::Matsue).StallRequests();
    Find({kKokoro, kBotchan});
    // Waits for the first catalogue request to arrive before cancelling.
    ASSERT_TRUE(env.catalogue(CatalogueKind::Matsue).WaitForRequests(1, std::chrono::seconds(5)));
    EXPECT_EQ(Commands(), kSearching);
    QTest::mouseClick(form->ButtonIsbnSearchCancel, Qt::LeftButton);
    // Cancel takes effect at once, without waiting for the stalled request.
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(form->SearchProgress->isVisible());

    // The held answer arrives after the cancel; it must not reach the grid, and no further request
    // follows it.
    env.catalogue(CatalogueKind::Matsue).ReleaseStalled();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_EQ(form->GridBooks->GetCellText(5, 1), QString());
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 1);
}

TEST_F(FormMainSearch, WithoutAnAccessKeyIdAWarningWhoseOkStartsNothing)
{
    Open({kMatsue}, /*withKey=*/false);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Records the box's text, icon and buttons, checks that OK is the default, then presses it.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    Find({kKokoro, kBotchan});
    EXPECT_EQ(text, QStringLiteral("Amazon Access Key IDを登録しないと、Amazonの検索ができません。"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(form->SearchDriver().IsSearching());
    // The rows are there, empty; nobody was asked.
    EXPECT_EQ(form->GridBooks->RowCount(), 3);
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 0);
}

TEST_F(FormMainSearch, TheMissingKeyBoxSearchesWithoutAKeyAtOnceAndForGood)
{
    env.openBd().AddBooks(FakeOpenBd::SampleBooks());
    env.ndl().AddBooks(FakeNdl::SampleBooks());
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
    Open({kMatsue}, /*withKey=*/false);
    WhenModal<QMessageBox>([](QMessageBox* box) {
        QAbstractButton* keyless = nullptr;
        for (QAbstractButton* button : box->buttons())
            keyless = button->text() == QStringLiteral("キーなしで検索（openBD・国立国会図書館）") ? button : keyless;
        ASSERT_NE(keyless, nullptr);
        keyless->click();
    });
    Find({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    // Pressing the button switched the data source in the settings.
    EXPECT_EQ(form->Config().GetBookDataSource(), TBookDataSource::OpenBd);
    // The title column's header names the source that filled it.
    EXPECT_EQ(form->GridBooks->GetHeaderText(1), QStringLiteral("書名(openBD/NDL)"));
    EXPECT_EQ(form->GridBooks->GetCellText(1, 1), QStringLiteral("こころ "));
    EXPECT_EQ(form->GridBooks->GetCellText(2, 2), QStringLiteral("518 "));
    EXPECT_EQ(form->GridBooks->GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kKokoro));
    EXPECT_EQ(env.bookseller().RequestCount(), 0);

    // The next search asks no more; the choice reaches the file.
    int boxes = 0;
    // Polls every 5 ms for a modal box; any box that appears would mean the warning was shown
    // again.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->reject();
        }
    });
    watch.start(5);
    Find({kBotchan});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(boxes, 0);
    // After the window is destroyed, the file holds the choice in its BOOKDATA section.
    form.reset();
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[BOOKDATA]\r\nSource=openBD\r\n"));
}

TEST_F(FormMainSearch, AReaderWithoutAKeyChoosesOpenBdAndGetsTheBookColumnsWithoutAWarning)
{
    env.openBd().AddBooks(FakeOpenBd::SampleBooks());
    env.ndl().AddBooks(FakeNdl::SampleBooks());
    Open({kMatsue}, /*withKey=*/false);
    // Opens the general settings, shows the book-data tab, clicks the radio button given by the
    // member pointer and confirms with OK.
    const auto chooseInTheDialog = [&](QRadioButton* TFormConfigGeneral::*choice) {
        WhenModal<TFormConfigGeneral>([choice](TFormConfigGeneral* dialog) {
            dialog->PageControl1->setCurrentWidget(dialog->TabSheetBookData);
            QTest::mouseClick(dialog->*choice, Qt::LeftButton);
            QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        });
        form->ActionConfigGeneral->trigger();
    };
    // Before any change, the header names the default source.
    EXPECT_EQ(form->GridBooks->GetHeaderText(1), QStringLiteral("書名(Amazon)"));
    chooseInTheDialog(&TFormConfigGeneral::RadioBookDataOpenBd);
    EXPECT_EQ(form->GridBooks->GetHeaderText(1), QStringLiteral("書名(openBD/NDL)"));

    // Any box would be the missing-key warning: count and close it.
    int boxes = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->reject();
        }
    });
    watch.start(5);
    Find({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    watch.stop();
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_EQ(form->GridBooks->GetCellText(1, 1), QStringLiteral("こころ "));
    EXPECT_EQ(form->GridBooks->GetCellText(2, 2), QStringLiteral("518 "));
    EXPECT_EQ(form->GridBooks->GetCellText(3, 2), QStringLiteral("1989-05 "));
    // No catalogue holds anything in this test, so the cell shows ×.
    EXPECT_EQ(form->GridBooks->GetCellText(5, 1), QStringLiteral("×"));

    // The header names who filled the rows, whatever is chosen afterwards.
    chooseInTheDialog(&TFormConfigGeneral::RadioBookDataAmazon);
    EXPECT_EQ(form->Config().GetBookDataSource(), TBookDataSource::Amazon);
    EXPECT_EQ(form->GridBooks->GetHeaderText(1), QStringLiteral("書名(openBD/NDL)"));
}

TEST_F(FormMainSearch, ACatalogueFailureIsShownInACriticalBoxWhileTheSearchGoesOn)
{
    // Every request to this catalogue is answered with HTTP 500.
    env.catalogue(CatalogueKind::Mitaka).AnswerStatus(500);
    Open({kMitaka});
    QStringList shown;
    // A std::function lets the handler re-arm itself for the next box, so two boxes are answered
    // in all.
    const std::function<void(QMessageBox*)> confirm = [&](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        shown.append(box->text());
        box->button(QMessageBox::Ok)->click();
        if (shown.size() < 2)
            WhenModal<QMessageBox>(confirm);
    };
    WhenModal<QMessageBox>(confirm);
    Find({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    // Two identical boxes, each giving the status code and its reason phrase.
    EXPECT_EQ(shown, QStringList(2, QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)")));
    // The failed lookup shows as エラー in the library cell.
    EXPECT_EQ(form->GridBooks->GetCellText(5, 1), QStringLiteral("エラー"));
    EXPECT_EQ(Commands(), kAtRest);
}

TEST_F(FormMainSearch, WithoutANetworkOneBoxSaysSo)
{
    // Every connection is refused, so every catalogue lookup fails.
    env.RefuseEveryConnection();
    Open({kMatsue, kMitaka});
    QStringList shown;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown.append(box->text());
        // Nothing left to silence: later failures of the kind pass anyway.
        EXPECT_EQ(box->checkBox(), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    Find({kKokoro, kBotchan});
    // A second box would keep its worker, and so the search, waiting.
    ASSERT_TRUE(Finished());
    // Four failed cells, two books in two library columns, produce only one box.
    EXPECT_EQ(shown, QStringList{QStringLiteral("ネットワークに接続できません")});
    // No box remains open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(form->GridBooks->GetCellText(5, row), QStringLiteral("エラー"));
        EXPECT_EQ(form->GridBooks->GetCellText(6, row), QStringLiteral("エラー"));
    }
}

TEST_F(FormMainSearch, TheFailureBoxOffersAWayOutOfTheSearch)
{
    // Three dead catalogues, two ISBNs: without a way out the user would
    // have to answer six boxes one after the other.
    const QList<CatalogueKind> dead{CatalogueKind::Matsue, CatalogueKind::Mitaka, CatalogueKind::Inagi};
    QStringList names;
    for (const CatalogueKind kind : dead) {
        env.catalogue(kind).AnswerStatus(503);
        // The settings list the library names of these kinds.
        names.append(LibraryNameOf(kind));
    }
    Open(names);
    int boxes = 0;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        ++boxes;
        // The box carries a check box that silences this library's errors for the rest of the
        // search.
        ASSERT_NE(box->checkBox(), nullptr);
        EXPECT_EQ(box->checkBox()->text(), QStringLiteral("この図書館のエラーを今回の検索では表示しない"));
        const auto buttons = box->buttons();
        const auto cancel = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
            return button->text() == QStringLiteral("検索中止");
        });
        ASSERT_NE(cancel, buttons.end());
        (*cancel)->click();
    });
    Find({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());
    // Only one box appeared, because cancelling ended the search before any other failure could
    // ask.
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Commands(), kAtRest);
    // Nobody went on to the second ISBN, and no box is left open.
    for (const CatalogueKind kind : dead)
        EXPECT_LE(env.catalogue(kind).requestCount(), 1) << ShortNameOf(kind);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FormMainSearch, ALineThatCannotBeConvertedIsReportedAndTheCommandsRest)
{
    Open({kMatsue});
    QStringList shown;
    const auto previous =
        TQuillmoorApplication::SetExceptionDisplay([&](const QString& message) { shown.append(message); });
    // The second line has a letter among its digits, so no search starts.
    Find({kKokoro, QStringLiteral("978x101010137")});
    // Restored before the checks, so later code uses the normal display.
    TQuillmoorApplication::SetExceptionDisplay(previous);
    EXPECT_EQ(shown, QStringList({QStringLiteral("2行目「978x101010137」はISBNに変換できません。")}));
    EXPECT_EQ(Commands(), kAtRest);
    EXPECT_FALSE(form->SearchDriver().IsSearching());
}

TEST_F(FormMainSearch, ClosingDuringAStalledSearchIsPromptAndStillSavesTheSettings)
{
    QStringList all;
    for (const CatalogueKind kind : AllCatalogueKinds()) {
        // Every catalogue stalls and the bookseller waits 30 s, so nothing can finish by itself.
        env.catalogue(kind).StallRequests();
        all.append(LibraryNameOf(kind));
    }
    env.bookseller().SetAnswerDelay(std::chrono::seconds(30));
    Open(all);
    Find({kKokoro, kBotchan});
    for (const CatalogueKind kind : AllCatalogueKinds())
        ASSERT_TRUE(env.catalogue(kind).WaitForRequests(1, std::chrono::seconds(5)));
    // A settings change made during the search must still be saved.
    form->Config().SetProxyServer(QStringLiteral("proxy.example"));

    QElapsedTimer clock;
    clock.start();
    form->close();
    // close() returns within 2 s even though every request is stuck, and the search is over.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(form->SearchDriver().IsSearching());
    // No answer reached row 1.
    for (int column = 1; column < form->GridBooks->ColCount(); ++column)
        EXPECT_EQ(form->GridBooks->GetCellText(column, 1), QString()) << column;
    // Destroying the window is also quick; the file then holds the proxy and every library.
    form.reset();
    EXPECT_LT(clock.elapsed(), 2000);
    TAppConfig saved;
    saved.Load(settingsFile);
    EXPECT_EQ(saved.GetProxyServer(), QStringLiteral("proxy.example"));
    EXPECT_EQ(saved.GetLibraryNames(), all);
}
