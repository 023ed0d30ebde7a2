/*
 * Tests the use of the Calil holdings service from the settings page, the library selection dialog
 * and the main window, against the fake Calil server and fake catalogues of CalilEnvironment. The
 * selection dialog fetches Calil's library systems per prefecture in the background, merges them
 * with the built-in libraries, and keeps the fetched list in a cache file until the reader asks
 * for a refresh. In the main window a search sends holdings checks only to Calil, never to the
 * libraries' own catalogues. The grid shows a summary column and one column per library with its
 * record address behind the status, colours, popup actions and CSV export. An accelerated service
 * clock shortens timed waits, and a spent budget makes the search wait behind a notice.
 */
#include "calil/calil_budget.h"
#include "pacing/service_clock.h"
#include "config/app_config.h"
#include "gui/config_commands.h"
#include "gui/form_about_box.h"
#include "gui/form_config_general.h"
#include "gui/form_main.h"
#include "gui/form_select_lib.h"
#include "gui/grid_books.h"
#include "gui/help_window.h"
#include "gui/modal_driver.h"
#include "gui/url_capture.h"
#include "libraries/library_list.h"
#include "search/search_driver.h"
#include "support/calil_environment.h"
#include "support/wait_until.h"
#include "util/code_page.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kChofu = QStringLiteral("調布市立中央図書館");
// A stored library entry: system id, prefecture and name, separated by colons.
const QString kChofuStored = QStringLiteral("Tokyo_Chofu:東京都:調布市立中央図書館");
const QString kMitakaUrl = QStringLiteral("https://opac.example.mitaka/detail?id=0001");
const QString kChofuUrl = QStringLiteral("https://opac.example.chofu/1");

// Gives an empty list for a null box, so callers can use it before the list exists.
QStringList ItemTexts(const QListWidget* box)
{
    QStringList texts;
    for (int i = 0; box != nullptr && i < box->count(); ++i)
        texts.append(box->item(i)->text());
    return texts;
}

// Returns the first item with exactly this text, or null when the box is null or has no such item.
QListWidgetItem* Item(const QListWidget* box, const QString& text)
{
    for (int i = 0; box != nullptr && i < box->count(); ++i) {
        if (box->item(i)->text() == text)
            return box->item(i);
    }
    return nullptr;
}

} // namespace

TEST(CalilSettingsPage, TakesTheKeyWithoutSurroundingBlanksAndSaysWhereToGetOne)
{
    TAppConfig config;
    config.SetCalilAppKey(QStringLiteral("old"));
    TFormConfigGeneral form;
    form.SetConfig(config);
    EXPECT_EQ(form.PageControl1->tabText(form.PageControl1->indexOf(form.TabSheetCalil)), QStringLiteral("カーリル"));
    EXPECT_EQ(form.EditCalilAppKey->text(), QStringLiteral("old"));
    EXPECT_TRUE(form.LabelCalilKeyHelp->text().contains(QStringLiteral("https://calil.jp/api/dashboard/")));
    // A leading run of spaces and a trailing tab, both of which must be stripped; the key only
    // reaches config through ApplyConfigGeneral.
    form.EditCalilAppKey->setText(QStringLiteral("  new-key\t"));
    ApplyConfigGeneral(form, config);
    EXPECT_EQ(config.GetCalilAppKey(), QStringLiteral("new-key"));
}

class CalilLibraryChoice : public ::testing::Test
{
protected:
    CalilEnvironment env;
    TAppConfig config;

    void SetUp() override
    {
        FakeCalil& calil = env.calil();
        const QString tokyo = QStringLiteral("東京都");
        // The second system has two buildings. Only the building added with true as the last
        // argument is expected in the dialog, under its own name.
        calil.AddBuilding(tokyo, QStringLiteral("Tokyo_Mitaka"), QStringLiteral("東京都三鷹市"), kMitaka, true);
        calil.AddBuilding(tokyo, QStringLiteral("Tokyo_Chofu"), QStringLiteral("東京都調布市"),
                          QStringLiteral("調布市立深大寺図書館"), false);
        calil.AddBuilding(tokyo, QStringLiteral("Tokyo_Chofu"), QStringLiteral("東京都調布市"), kChofu, true);
        // The settings start with only the first library chosen.
        config.Load(env.WriteSettings({kMitaka}));
    }
    // The Tokyo list of the dialog, or null while it has none.
    static QListWidget* Tokyo(const TFormSelectLib& form) { return form.PrefListBoxes().value(QStringLiteral("東京都")); }
};

TEST_F(CalilLibraryChoice, ListsCalilsSystemsBesideTheBuiltInsAndKeepsTheChoice)
{
    {
        TFormSelectLib form;
        form.SetConfig(&config);
        form.show();
        // Every prefecture can be chosen; the one of the chosen library is shown.
        int prefectures = 0;
        for (int r = 0; r < form.TreeViewPref->topLevelItemCount(); ++r)
            prefectures += form.TreeViewPref->topLevelItem(r)->childCount();
        // All 47 prefectures appear as children of the top-level items.
        EXPECT_EQ(prefectures, 47);
        EXPECT_EQ(form.TreeViewPref->currentItem()->text(0), QStringLiteral("東京都"));
        EXPECT_TRUE(form.ButtonRefreshCalil->isVisible());

        // Fetched in the background; the built-in appears once, under its own name.
        ASSERT_TRUE(WaitUntil([&] { return Item(Tokyo(form), kChofu) != nullptr; }));
        // The built-ins come first in their own order, then Calil's new system. The first library,
        // also known to Calil, is listed once.
        EXPECT_EQ(ItemTexts(Tokyo(form)),
                  QStringList({kMitaka, QStringLiteral("品川区立図書館"), QStringLiteral("福生市立図書館"),
                               QStringLiteral("稲城市立図書館"), QStringLiteral("羽村市図書館"), kChofu}));
        EXPECT_EQ(Item(Tokyo(form), kMitaka)->checkState(), Qt::Checked);
        // Checking the new library and pressing OK writes the choice into config as the dialog
        // closes.
        Item(Tokyo(form), kChofu)->setCheckState(Qt::Checked);
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    }
    EXPECT_EQ(config.GetLibraryNames(), QStringList({kMitaka, kChofu}));
    const TLibraryRecord* chofu = config.GetLibraryList()->FindRecord(kChofu);
    ASSERT_NE(chofu, nullptr);
    // The chosen library's record keeps its Calil system id.
    EXPECT_EQ(chofu->CalilSystemId, QStringLiteral("Tokyo_Chofu"));
    // The fetched list is kept in a per-prefecture file under the cache folder.
    EXPECT_TRUE(QFile::exists(QDir(env.cacheFolder()).filePath(QStringLiteral("calil-libraries/13.json"))));
    // Exactly one request was made, for Tokyo only.
    EXPECT_EQ(env.calil().libraryRequests(), QStringList({QStringLiteral("東京都")}));

    // Next time the kept list serves, until the reader asks for a new one.
    TFormSelectLib again;
    again.SetConfig(&config);
    again.show();
    EXPECT_EQ(Item(Tokyo(again), kChofu)->checkState(), Qt::Checked);
    // The second dialog reads the kept file and asks the server nothing.
    EXPECT_EQ(env.calil().libraryRequests().size(), 1);
    QTest::mouseClick(again.ButtonRefreshCalil, Qt::LeftButton);
    // The button stays disabled while the refresh runs and is enabled again after the second
    // request.
    EXPECT_FALSE(again.ButtonRefreshCalil->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return env.calil().libraryRequests().size() == 2 && again.ButtonRefreshCalil->isEnabled(); }));
    // A refresh replaces the list rather than adding the same system a second time.
    EXPECT_EQ(ItemTexts(Tokyo(again)).count(kChofu), 1);
}

class CalilWindow : public ::testing::Test
{
protected:
    CalilEnvironment env;
    std::unique_ptr<TFormMain> form;

    void Open(double factor)
    {
        env.search().bookseller().AddBooks(FakeBookseller::SampleBooks());
        // Settings name both libraries, with the second stored in its system-id form.
        form = std::make_unique<TFormMain>(env.WriteSettings({kMitaka, kChofu}, true, kChofuStored));
        // A factor of 1 keeps real time; any other factor gets an accelerated clock, so timed
        // waits in the search pass faster.
        clock = factor == 1 ? std::make_shared<TServiceClock>() : TServiceClock::Accelerated(factor);
        form->SearchDriver().SetServiceClock(clock);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void Find(const QStringList& lines)
    {
        form->MemoIsbn->setPlainText(lines.join(u'\n'));
        QTest::mouseClick(form->ButtonIsbnFind, Qt::LeftButton);
    }
    TGridBooks& grid() { return *form->GridBooks; }
    QColor Background(int column, int row)
    {
        // Grabs the viewport as painted, so the test checks the colour a reader actually sees.
        const QImage picture = grid().viewport()->grab().toImage();
        // The left edge: columns fitted to their text may reach past the
        // right edge of the grid.
        const QRect rect = grid().CellRect(column, row);
        // One pixel in from the cell's left and bottom edges keeps the sample inside the cell.
        return picture.pixelColor(rect.left() + 1, rect.bottom() - 1);
    }

    // Kept so that the budget test can build a TCalilBudget on the same clock the search uses.
    std::shared_ptr<const TServiceClock> clock;
};

TEST_F(CalilWindow, ShowsStatusesAtAGlanceKeepsTheAddressesAndLinksToCalil)
{
    // Calil holds the first book in both systems: two branches in the first, one in the second.
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Mitaka"), kMitakaUrl,
                     {{QStringLiteral("本館"), QStringLiteral("貸出中")}, {QStringLiteral("三鷹駅前"), QStringLiteral("貸出可")}});
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Chofu"), kChofuUrl, {{QStringLiteral("中央"), QStringLiteral("予約中")}});
    Open(50);
    Find({kKokoro, kBotchan});
    ASSERT_TRUE(WaitUntil([&] { return !form->SearchDriver().IsSearching(); }));
    // Holdings come from Calil alone; the library's own catalogue gets no request.
    EXPECT_EQ(env.catalogue(CatalogueKind::Mitaka).requestCount(), 0);

    // The summary first, then the libraries.
    EXPECT_EQ(grid().GetHeaderText(5), QStringLiteral("借りられる所"));
    // Column 5 is the summary: the libraries with a copy on the shelf, or 蔵書なし when none holds the
    // book.
    EXPECT_EQ(grid().GetCellDisplayText(5, 1), QStringLiteral("貸出可: 三鷹市立図書館"));
    EXPECT_EQ(grid().GetCellDisplayText(5, 2), QStringLiteral("蔵書なし"));
    EXPECT_EQ(Background(5, 1), TGridBooks::kOnShelfCellColor);
    EXPECT_EQ(grid().GetCellDisplayText(6, 1), QStringLiteral("貸出可"));
    EXPECT_EQ(grid().GetCellDisplayText(7, 1), QStringLiteral("予約中"));
    // The cell's text is the record address, while its display is the status.
    EXPECT_EQ(grid().GetCellText(6, 1), kMitakaUrl); // what copy and open use
    // A library without the book shows ×.
    EXPECT_EQ(grid().GetCellDisplayText(6, 2), QStringLiteral("×"));
    EXPECT_EQ(Background(6, 1), TGridBooks::kOnShelfCellColor);
    // A cell with no holding keeps the grid's base colour.
    EXPECT_EQ(Background(6, 2), grid().palette().color(QPalette::Base));
    // The summary pushes 調布 to the right: scrolled into view by a cell below it.
    ASSERT_TRUE(grid().SetCurrentCell(7, 2));
    // 予約中 is coloured as out, not on the shelf.
    EXPECT_EQ(Background(7, 1), TGridBooks::kOutCellColor);

    UrlCapture browser;
    ASSERT_TRUE(grid().SetCurrentCell(7, 1));
    // Emitting aboutToShow runs the menu's enabling logic without opening the menu.
    Q_EMIT form->PopupMenuGrid->aboutToShow();
    ASSERT_TRUE(form->PopupMenuGrid->actions().contains(form->ActionGridOpenCalil));
    EXPECT_TRUE(form->PopupMenuGrid->actions().contains(form->ActionGridSortByAvailability));
    EXPECT_TRUE(form->ActionGridOpenCalil->isEnabled());
    // Both actions act on the current cell: the Calil book page for the row's ISBN and the
    // library's record address.
    form->ActionGridOpenCalil->trigger();
    form->ActionGridOpenUrl->trigger();
    EXPECT_EQ(browser.urls(), QStringList({QStringLiteral("https://calil.jp/book/4101010137"), kChofuUrl}));
    // Column 2 comes before the library columns, so there is no Calil page to open there.
    ASSERT_TRUE(grid().SetCurrentCell(2, 1));
    Q_EMIT form->PopupMenuGrid->aboutToShow();
    EXPECT_FALSE(form->ActionGridOpenCalil->isEnabled());

    // Writes the CSV beside the cache folder, inside the test environment.
    const QString csvFile = QDir(env.cacheFolder()).filePath(QStringLiteral("../out.csv"));
    grid().SaveToCsv(csvFile);
    QFile csv(csvFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV is read back as Shift_JIS with CRLF line ends.
    const QStringList lines = DecodeCodePage(csv.readAll(), kCodePageShiftJis).split(QStringLiteral("\r\n"));
    // Each library gives two columns: its address and its status.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",三鷹市立図書館,三鷹市立図書館(状態),調布市立中央図書館,調布市立中央図書館(状態)")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",%1,貸出可,%2,予約中").arg(kMitakaUrl, kChofuUrl))) << lines[1].toStdString();
}

TEST_F(CalilWindow, TheStatusBarSaysUntilWhenTheBudgetHoldsTheSearchBack)
{
    Open(1);
    // Spends the whole remaining budget on the search's own clock, so the next search has to wait.
    TCalilBudget(QDir(env.cacheFolder()).filePath(QStringLiteral("calil-budget")), FakeCalil::kAppKey, clock)
        .Spend([](int left) { return left; });
    Find({kKokoro});
    ASSERT_TRUE(WaitUntil([&] { return form->SearchNotice->isVisible(); }));
    // The notice names the time at which the search resumes.
    EXPECT_TRUE(form->SearchNotice->text().startsWith(QStringLiteral("カーリルの上限のため ")));
    EXPECT_TRUE(form->SearchNotice->text().endsWith(QStringLiteral(" まで待機中")));
    // Cancelling hides the notice at once and ends the search before any holdings check is sent.
    QTest::mouseClick(form->ButtonIsbnSearchCancel, Qt::LeftButton);
    EXPECT_FALSE(form->SearchNotice->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !form->SearchDriver().IsSearching(); }, 2000));
    EXPECT_EQ(env.calil().checkRequestCount(), 0);
}

TEST(CalilCredit, TheAboutBoxAndTheHelpNameCalilAsTheSourceOfHoldings)
{
    TFormAboutBox box;
    EXPECT_TRUE(box.LabelCalil->text().contains(QStringLiteral("カーリル")));
    UrlCapture browser;
    box.show();
    QTest::mouseClick(box.LabelCalil, Qt::LeftButton);
    // Clicking the label opens Calil's top page.
    EXPECT_EQ(browser.urls(), QStringList({QStringLiteral("https://calil.jp/")}));

    THelpWindow::ShowContents();
    const auto* page = THelpWindow::Instance()->findChild<QTextBrowser*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("カーリル")));
    delete THelpWindow::Instance();
}

TEST(CalilFromTheWindow, TheEightBuiltInsAndALibraryPickedInTheDialogAreAllAskedThroughCalil)
{
    CalilEnvironment env;
    const QString tokyo = QStringLiteral("東京都");
    env.calil().AddBuilding(tokyo, QStringLiteral("Tokyo_Mitaka"), QStringLiteral("東京都三鷹市"), kMitaka, true);
    env.calil().AddBuilding(tokyo, QStringLiteral("Tokyo_Chofu"), QStringLiteral("東京都調布市"), kChofu, true);
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Chofu"), kChofuUrl, {{QStringLiteral("中央"), QStringLiteral("貸出可")}});
    env.calil().Hold(kKokoro, QStringLiteral("Osaka_Pref"), QStringLiteral("https://opac.example.osaka/1"),
                     {{QStringLiteral("中央"), QStringLiteral("貸出中")}});
    // The eight built-in libraries.
    const QStringList builtIns{kMitaka,
                               QStringLiteral("品川区立図書館"),
                               QStringLiteral("福生市立図書館"),
                               QStringLiteral("稲城市立図書館"),
                               QStringLiteral("羽村市図書館"),
                               QStringLiteral("大阪市立図書館"),
                               QStringLiteral("大阪府立図書館"),
                               QStringLiteral("松江市立図書館")};
    TFormMain form(env.WriteSettings(builtIns));
    form.SearchDriver().SetServiceClock(TServiceClock::Accelerated(50));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The handler is registered before the action is triggered, because the dialog runs modally
    // and trigger returns only after it closes.
    WhenModal<TFormSelectLib>([](TFormSelectLib* dialog) {
        QListWidget* list = dialog->PrefListBoxes().value(QStringLiteral("東京都"));
        // Checks the new library only once Calil's list has loaded. OK is clicked either way, so
        // the dialog cannot hold the test.
        if (WaitUntil([&] { return Item(list, kChofu) != nullptr; }))
            Item(list, kChofu)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
    });
    form.ActionConfigLibrary->trigger();
    const QStringList names = form.Config().GetLibraryNames();
    // Eight built-ins plus the one picked in the dialog.
    ASSERT_EQ(names.size(), 9);
    ASSERT_TRUE(names.contains(kChofu));

    form.MemoIsbn->setPlainText(kKokoro + u'\n' + kBotchan);
    QTest::mouseClick(form.ButtonIsbnFind, Qt::LeftButton);
    // A long timeout, for nine systems and two books.
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }, 30000));

    int catalogueRequests = 0;
    for (const CatalogueKind kind : AllCatalogueKinds())
        catalogueRequests += env.catalogue(kind).requestCount();
    EXPECT_EQ(catalogueRequests, 0);
    QSet<QString> systems;
    for (const FakeCalil::Request& request : env.calil().checkRequests())
        systems.unite(QSet<QString>(request.systemIds.cbegin(), request.systemIds.cend()));
    // Across all check requests, each of the nine libraries is asked by its Calil system id.
    EXPECT_EQ(systems.size(), 9);
    EXPECT_TRUE(systems.contains(QStringLiteral("Tokyo_Chofu")));
    EXPECT_TRUE(systems.contains(QStringLiteral("Shimane_Matsue")));

    TGridBooks& grid = *form.GridBooks;
    const int first = grid.Table().FirstLibraryColumn();
    // Library columns follow the summary column 5, in the order of the chosen names.
    ASSERT_EQ(first, 6);
    const int chofu = first + int(names.indexOf(kChofu));
    const int osakaPref = first + int(names.indexOf(QStringLiteral("大阪府立図書館")));
    // The second book is held out in one system, so only the library with a copy on the shelf
    // appears in the summary.
    EXPECT_EQ(grid.GetCellDisplayText(chofu, 1), QStringLiteral("貸出可"));
    EXPECT_EQ(grid.GetCellText(chofu, 1), kChofuUrl);
    EXPECT_EQ(grid.GetCellDisplayText(osakaPref, 1), QStringLiteral("貸出中"));
    EXPECT_EQ(grid.GetCellDisplayText(5, 1), QStringLiteral("貸出可: 調布市立中央図書館"));
    // No library holds the second book, so every library column shows ×.
    for (int column = first; column < first + 9; ++column)
        EXPECT_EQ(grid.GetCellDisplayText(column, 2), QStringLiteral("×")) << column;
    EXPECT_EQ(grid.GetCellDisplayText(5, 2), QStringLiteral("蔵書なし"));
}
