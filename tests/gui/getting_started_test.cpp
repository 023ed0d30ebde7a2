/*
 * Tests the 「はじめに」 first-run dialog and how the main window offers it. It covers which readers are
 * greeted, what OK and Cancel leave in the settings file, the Calil key check against a fake
 * server, and a full first run from key check to a search showing titles and lending statuses.
 * Each fixture keeps the settings lookup inside temporary folders by pointing XDG_CONFIG_HOME at
 * one. Dialogs that run their own loop are answered through WhenModal or a polling QTimer set up
 * before the call that opens them. Saved files are decoded as Shift_JIS and matched on exact
 * CRLF-ended lines.
 */
#include "config/app_config.h"
#include "config/settings_location.h"
#include "gui/form_getting_started.h"
#include "gui/form_main.h"
#include "gui/modal_driver.h"
#include "gui/window_command_line.h"
#include "libraries/library_list.h"
#include "pacing/service_clock.h"
#include "search/search_driver.h"
#include "gui/grid_books.h"
#include "support/calil_environment.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "util/code_page.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// These names must match the dialog's list and combo entries exactly, because Item and Check
// search with Qt::MatchExactly.
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kChofu = QStringLiteral("調布市立中央図書館");
const QString kOsakaPref = QStringLiteral("大阪府立図書館");
const QString kTokyo = QStringLiteral("東京都");

// XDG_CONFIG_HOME points into a folder of the test's while the object lives.
class ScopedConfigHome final
{
public:
    // Whether the variable was set is kept apart from its value. That way the destructor can unset
    // it again instead of leaving it set to an empty string.
    explicit ScopedConfigHome(const QString& path)
        : previous_(qgetenv("XDG_CONFIG_HOME")), hadPrevious_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        // encodeName gives the path in the local 8-bit file-name encoding, which is the form the
        // environment holds.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }
    ~ScopedConfigHome()
    {
        if (hadPrevious_)
            qputenv("XDG_CONFIG_HOME", previous_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    QByteArray previous_;
    bool hadPrevious_;
};

// Returns the first exactly matching item, or nullptr when the list does not show the text, so
// callers can also test for a library's absence.
QListWidgetItem* Item(const QListWidget* box, const QString& text)
{
    const QList<QListWidgetItem*> found = box->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Switching the prefecture first refills the list with that prefecture's libraries. ASSERT_NE
// returns only from this helper, so a missing library fails the test but the caller goes on.
void Check(TFormGettingStarted* dialog, const QString& prefecture, const QString& library)
{
    dialog->ComboPrefecture->setCurrentText(prefecture);
    QListWidgetItem* item = Item(dialog->ListLibraries, library);
    ASSERT_NE(item, nullptr) << library.toStdString();
    item->setCheckState(Qt::Checked);
}

// Whether a modal 「はじめに」 comes up within a while of the window's
// showing; it is closed at once. The dialog runs a loop of its own, so it is
// watched from a timer.
bool GettingStartedAppears()
{
    bool appeared = false;
    QTimer watch;
    // Polls every 5 ms for the active modal widget and rejects it only when it is the 「はじめに」
    // dialog. If no dialog comes, appeared stays false after the full 2000 ms wait.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TFormGettingStarted*>(QApplication::activeModalWidget())) {
            appeared = true;
            dialog->reject();
        }
    });
    watch.start(5);
    WaitUntil([&] { return appeared; }, 2000);
    return appeared;
}

// On an open failure the test is marked failed and readAll gives an empty array, which the
// callers' content checks also catch.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A file the program writes from scratch is in Shift_JIS, as ever.
QString Text(const QString& path) { return DecodeCodePage(Bytes(path), kCodePageShiftJis); }

// A program folder and a config folder of the test's: the two places the
// window looks for settings.
class GettingStartedAtStart : public ::testing::Test
{
protected:
    // Members are built in declaration order, so folder exists before configHome and the paths
    // derived from it.
    TempFolder folder;
    ScopedConfigHome configHome{folder.file(QStringLiteral("config"))};
    QString executable = folder.file(QStringLiteral("quillmoor"));
    // An empty file at this path is enough to stop the greeting, as the first test shows.
    QString inConfigHome = folder.file(QStringLiteral("config/quillmoor/quillmoor.ini"));

    // Parses a command line made of the fake executable plus the given arguments and asks whether
    // that start would be greeted.
    bool Offered(const QStringList& arguments)
    {
        return OffersGettingStartedAtStart(ParseWindowOptions(QStringList{executable} + arguments), executable);
    }
};

} // namespace

TEST_F(GettingStartedAtStart, OnlyAReaderWithoutAnySettingsFileIsGreeted)
{
    // With no --config, no file in the config folder and none beside the executable, the reader is
    // greeted.
    EXPECT_TRUE(Offered({}));
    // A named file is the script's or the test's: never greeted, even when missing.
    EXPECT_FALSE(Offered({QStringLiteral("--config"), folder.file(QStringLiteral("none.ini"))}));
    EXPECT_FALSE(Offered({QStringLiteral("--config=") + folder.file(QStringLiteral("none.ini"))}));
    QDir().mkpath(QFileInfo(inConfigHome).absolutePath());
    QFile(inConfigHome).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Offered({}));
    QFile::remove(inConfigHome);
    // A quillmoor.ini beside the executable also counts as settings. It is removed afterwards so
    // the window loop below starts with no file.
    folder.write(QStringLiteral("quillmoor.ini"), "[PROXY]\r\n");
    EXPECT_FALSE(Offered({}));
    QFile::remove(SettingsPathBesideExecutable(executable));

    // The window greets when told to, and not otherwise.
    for (const bool greet : {false, true}) {
        // Each pass uses a fresh window on the default path, so only OfferGettingStartedWhenShown
        // decides whether showing it brings up the dialog.
        TFormMain window(DefaultSettingsPath(executable));
        if (greet)
            window.OfferGettingStartedWhenShown();
        window.show();
        // When greet is false, this waits the full 2000 ms before returning false.
        EXPECT_EQ(GettingStartedAppears(), greet);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
}

TEST_F(GettingStartedAtStart, OkKeepsTheSourceTheKeysAndTheLibrariesInTheFileTheWindowWrites)
{
    // The fixture's folders start empty, so this start is a first run.
    ASSERT_TRUE(Offered({}));
    const QString settings = DefaultSettingsPath(executable);
    {
        TFormMain window(settings);
        window.OfferGettingStartedWhenShown();
        // The handler is armed before show() because the dialog opens from the showing itself.
        WhenModal<TFormGettingStarted>([](TFormGettingStarted* dialog) {
            // A new reader starts keyless, with the bookseller's edits off.
            EXPECT_TRUE(dialog->RadioBookDataOpenBd->isChecked());
            EXPECT_FALSE(dialog->EditAwsKeyId->isEnabled());
            EXPECT_TRUE(dialog->LabelCalilDashboard->text().contains(QStringLiteral("https://calil.jp/api/dashboard/")));
            QTest::mouseClick(dialog->RadioBookDataAmazon, Qt::LeftButton);
            EXPECT_TRUE(dialog->EditAwsKeyId->isEnabled());
            // The key ID is typed with spaces around it and is expected back trimmed in the file.
            // The tab after the Calil key is not saved either.
            QTest::keyClicks(dialog->EditAwsKeyId, QStringLiteral(" AKIAFIRST "));
            QTest::keyClicks(dialog->EditSecretAccessKey, QStringLiteral("first/secret"));
            QTest::keyClicks(dialog->EditCalilAppKey, QStringLiteral("my-calil-key\t"));
            Check(dialog, kTokyo, kMitaka);
            Check(dialog, QStringLiteral("大阪府"), kOsakaPref);
            // The check stays when the reader looks at another prefecture.
            dialog->ComboPrefecture->setCurrentText(kTokyo);
            EXPECT_EQ(Item(dialog->ListLibraries, kMitaka)->checkState(), Qt::Checked);
            QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        });
        window.show();
        // The dialog's choices reach the window's configuration after it closes, so the test waits
        // until both checked libraries are there.
        ASSERT_TRUE(WaitUntil([&] { return window.Config().GetLibraryNames().size() == 2; }, 6000));
        // Asked through Calil now: the summary column comes first.
        EXPECT_EQ(window.GridBooks->GetHeaderText(5), QStringLiteral("借りられる所"));
        EXPECT_EQ(window.GridBooks->GetHeaderText(6), kMitaka);
    }
    // The window was destroyed at the closing brace above; that is when the file read here is
    // written.
    const QString first = Text(settings);
    EXPECT_TRUE(first.contains(QStringLiteral("AwsKeyID=AKIAFIRST\r\nSecretAccessKey=first/secret\r\n"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("LibraryNames=") + kMitaka + u',' + kOsakaPref + QStringLiteral("\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("[CALIL]\r\nAppKey=my-calil-key\r\n")));
    // With the bookseller as the source no [BOOKDATA] section is written; choosing openBD later
    // adds one.
    EXPECT_FALSE(first.contains(QStringLiteral("[BOOKDATA]")));

    // From the help menu later: the keyless way; the bookseller's keys stay
    // as they were for the day they are chosen again.
    ASSERT_FALSE(Offered({}));
    {
        TFormMain window(settings);
        WhenModal<TFormGettingStarted>([](TFormGettingStarted* dialog) {
            // The dialog reopens on what the file holds: the bookseller source, the Calil key and
            // Tokyo as prefecture.
            EXPECT_TRUE(dialog->RadioBookDataAmazon->isChecked());
            EXPECT_EQ(dialog->EditCalilAppKey->text(), QStringLiteral("my-calil-key"));
            EXPECT_EQ(dialog->ComboPrefecture->currentText(), kTokyo);
            QTest::mouseClick(dialog->RadioBookDataOpenBd, Qt::LeftButton);
            // Unchecking Mitaka leaves only the Osaka library, which was checked on another
            // prefecture's page.
            Item(dialog->ListLibraries, kMitaka)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        });
        // trigger() returns once the modal dialog is answered, so the header can be checked right
        // after.
        window.ActionHelpGettingStarted->trigger();
        EXPECT_EQ(window.GridBooks->GetHeaderText(1), QStringLiteral("書名(openBD/NDL)"));
    }
    const QString second = Text(settings);
    // Switching to openBD keeps the AWS key ID in the file.
    EXPECT_TRUE(second.contains(QStringLiteral("AwsKeyID=AKIAFIRST\r\n")));
    EXPECT_TRUE(second.contains(QStringLiteral("LibraryNames=") + kOsakaPref + QStringLiteral("\r\n")));
    EXPECT_TRUE(second.contains(QStringLiteral("[BOOKDATA]\r\nSource=openBD\r\n")));
}

TEST_F(GettingStartedAtStart, CancelLeavesTheFileAWindowWithoutTheDialogWrites)
{
    const QString settings = DefaultSettingsPath(executable);
    {
        TFormMain window(settings);
        window.OfferGettingStartedWhenShown();
        bool cancelled = false;
        WhenModal<TFormGettingStarted>([&](TFormGettingStarted* dialog) {
            // Everything filled in, then thrown away.
            QTest::mouseClick(dialog->RadioBookDataAmazon, Qt::LeftButton);
            QTest::keyClicks(dialog->EditAwsKeyId, QStringLiteral("AKIA"));
            QTest::keyClicks(dialog->EditCalilAppKey, QStringLiteral("key"));
            Check(dialog, kTokyo, kMitaka);
            QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
            cancelled = true;
        });
        window.show();
        ASSERT_TRUE(WaitUntil([&] { return cancelled; }, 6000));
    }
    // The file is read after the window is gone, which is when it is written.
    const QByteArray afterCancel = Bytes(settings);

    // A second window on a fresh folder, never offered the dialog, gives the bytes a cancelled
    // dialog must match.
    TempFolder other;
    const QString plain = other.file(QStringLiteral("quillmoor.ini"));
    {
        TFormMain window(plain);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A non-empty result shows a file was written, so the equality below is not two empty reads.
    EXPECT_FALSE(afterCancel.isEmpty());
    EXPECT_EQ(afterCancel, Bytes(plain));
}

// The key check against the fake Calil, through the settings' endpoint.
class CalilKeyCheck : public ::testing::Test
{
protected:
    // Puts two Tokyo libraries on the fake Calil and answers any key but FakeCalil::kAppKey with
    // 403. The settings point at the fake with no Calil key.
    void SetUp() override
    {
        env.calil().AddBuilding(kTokyo, QStringLiteral("Tokyo_Mitaka"), QStringLiteral("東京都三鷹市"), kMitaka, true);
        env.calil().AddBuilding(kTokyo, QStringLiteral("Tokyo_Chofu"), QStringLiteral("東京都調布市"), kChofu, true);
        env.calil().RefuseOtherKeys(403);
        config.Load(env.WriteSettings({}, /*withCalilKey=*/false));
    }
    // Sets the key, clicks check and waits for the asynchronous check to end. The button must be
    // disabled while it runs and enabled again afterwards; the verdict label's text is returned.
    static QString CheckKey(TFormGettingStarted& dialog, const QString& key)
    {
        dialog.EditCalilAppKey->setText(key);
        QTest::mouseClick(dialog.ButtonCheckCalilKey, Qt::LeftButton);
        // The window goes on while Calil is asked.
        EXPECT_FALSE(dialog.ButtonCheckCalilKey->isEnabled());
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsCheckingCalilKey(); }));
        EXPECT_TRUE(dialog.ButtonCheckCalilKey->isEnabled());
        return dialog.LabelCalilVerdict->text();
    }

    CalilEnvironment env;
    TAppConfig config;
};

TEST_F(CalilKeyCheck, AGoodKeyListsTheSystemsARefusedOneIsWrongADeadPortIsNoNetwork)
{
    TFormGettingStarted dialog(config);
    dialog.show();
    ASSERT_EQ(dialog.ComboPrefecture->currentText(), kTokyo);
    // Before a check the list lacks Chofu, which only the fake Calil knows.
    EXPECT_EQ(Item(dialog.ListLibraries, kChofu), nullptr);

    // A good key adds Calil's two Tokyo libraries to the list; the verdict text is built from the
    // prefecture and that count.
    EXPECT_EQ(CheckKey(dialog, FakeCalil::kAppKey), TFormGettingStarted::KeyWorksText(kTokyo, 2));
    EXPECT_NE(Item(dialog.ListLibraries, kChofu), nullptr);
    // The built-in is listed once, under its own name.
    EXPECT_EQ(dialog.ListLibraries->findItems(kMitaka, Qt::MatchExactly).size(), 1);

    // A refused key takes Calil's libraries out of the list again.
    EXPECT_EQ(CheckKey(dialog, QStringLiteral("not-a-key")), TFormGettingStarted::KeyRefusedText());
    EXPECT_EQ(Item(dialog.ListLibraries, kChofu), nullptr);
    // Each check asks once for the current prefecture, so two checks give two requests for Tokyo.
    EXPECT_EQ(env.calil().libraryRequests(), QStringList({kTokyo, kTokyo}));

    QString deadUrl;
    {
        // A fake server started and stopped at once leaves a base URL with nothing listening.
        const FakeCalil gone;
        deadUrl = gone.baseUrl();
    }
    TempFolder folder;
    // Only the Calil endpoint is set, to the dead URL, so the check fails to connect rather than
    // being refused.
    folder.write(QStringLiteral("dead.ini"), QStringLiteral("[ENDPOINTS]\r\nCalil=%1\r\n").arg(deadUrl).toUtf8());
    TAppConfig offline;
    offline.Load(folder.file(QStringLiteral("dead.ini")));
    TFormGettingStarted unreachable(offline);
    unreachable.show();
    EXPECT_EQ(CheckKey(unreachable, FakeCalil::kAppKey), TFormGettingStarted::UnreachableText());
}

TEST(GettingStartedEndToEnd, ANewReaderWithACalilKeyAndTwoLibrariesGetsTitlesAndLendingStatuses)
{
    CalilEnvironment env;
    FakeCalil& calil = env.calil();
    calil.AddBuilding(kTokyo, QStringLiteral("Tokyo_Mitaka"), QStringLiteral("東京都三鷹市"), kMitaka, true);
    calil.AddBuilding(kTokyo, QStringLiteral("Tokyo_Chofu"), QStringLiteral("東京都調布市"), kChofu, true);
    calil.RefuseOtherKeys(403);
    // Five books go on the fake openBD with prices 500 to 504; only the first two are held by a
    // library.
    const QStringList isbns{QStringLiteral("4101010137"), QStringLiteral("4003101014"), QStringLiteral("9784873115658"),
                            QStringLiteral("4061593501"), QStringLiteral("4480020462")};
    const QStringList titles{QStringLiteral("こころ"), QStringLiteral("坊っちゃん"), QStringLiteral("オライリー"),
                             QStringLiteral("雪国"), QStringLiteral("銀河鉄道の夜")};
    QList<FakeOpenBdBook> books;
    for (qsizetype i = 0; i < isbns.size(); ++i)
        books.append({isbns[i], titles[i], QStringLiteral("%1").arg(500 + i), QStringLiteral("20200101")});
    env.search().openBd().AddBooks(books);
    // The first book is available at Mitaka and the second is lent out at Chofu; the rest are held
    // nowhere.
    calil.Hold(isbns[0], QStringLiteral("Tokyo_Mitaka"), QStringLiteral("https://opac.example.mitaka/1"),
               {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
    calil.Hold(isbns[1], QStringLiteral("Tokyo_Chofu"), QStringLiteral("https://opac.example.chofu/2"),
               {{QStringLiteral("中央"), QStringLiteral("貸出中")}});

    // Nothing but where the services are: what a new reader's file would be.
    TempFolder folder;
    // Only service endpoints are written, all pointing at the fakes.
    folder.write(QStringLiteral("quillmoor.ini"), QStringLiteral("[ENDPOINTS]\r\nCalil=%1\r\nopenBD=%2\r\nNDL=%3\r\n")
                                                      .arg(calil.baseUrl(), env.search().openBd().baseUrl(),
                                                           env.search().ndl().baseUrl())
                                                      .toUtf8());
    // The window is held by unique_ptr so it can be destroyed mid-test; that writes the settings
    // checked at the end.
    auto owned = std::make_unique<TFormMain>(folder.file(QStringLiteral("quillmoor.ini")));
    TFormMain& window = *owned;
    // A faster service clock keeps request pacing from slowing the test.
    window.SearchDriver().SetServiceClock(TServiceClock::Accelerated(50));
    window.OfferGettingStartedWhenShown();
    bool accepted = false;
    WhenModal<TFormGettingStarted>([&](TFormGettingStarted* dialog) {
        QTest::keyClicks(dialog->EditCalilAppKey, FakeCalil::kAppKey);
        QTest::mouseClick(dialog->ButtonCheckCalilKey, Qt::LeftButton);
        // The key check runs in the background, so Chofu appears only once Calil has answered.
        ASSERT_TRUE(WaitUntil([&] { return Item(dialog->ListLibraries, kChofu) != nullptr; }));
        Check(dialog, kTokyo, kMitaka);
        Check(dialog, kTokyo, kChofu);
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        accepted = true;
    });
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return accepted; }, 6000));

    // Any other box would be a failure: count and close it.
    int boxes = 0;
    QTimer watch;
    // Any modal dialog during the search is counted and rejected, so an error box cannot block the
    // wait below.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->reject();
        }
    });
    watch.start(5);
    window.MemoIsbn->setPlainText(isbns.join(u'\n'));
    QTest::mouseClick(window.ButtonIsbnFind, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !window.SearchDriver().IsSearching(); }));
    watch.stop();
    EXPECT_EQ(boxes, 0);

    TGridBooks& grid = *window.GridBooks;
    EXPECT_EQ(grid.GetHeaderText(6), kMitaka);
    EXPECT_EQ(grid.GetHeaderText(7), kChofu);
    // Rows 1 to 5 follow the memo's order, and each title in column 1 ends with a space.
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(grid.GetCellText(1, row), titles[row - 1] + u' ') << row;
    EXPECT_EQ(grid.GetCellDisplayText(6, 1), QStringLiteral("貸出可"));
    EXPECT_EQ(grid.GetCellDisplayText(7, 2), QStringLiteral("貸出中"));
    // × marks a library not holding the book, for example Mitaka for the second book and Chofu for
    // the fifth.
    EXPECT_EQ(grid.GetCellDisplayText(6, 2), QStringLiteral("×"));
    EXPECT_EQ(grid.GetCellDisplayText(7, 5), QStringLiteral("×"));
    // The summary names the status and where it holds; for the second book only Chofu has it, lent
    // out.
    EXPECT_EQ(grid.GetCellDisplayText(5, 2), QStringLiteral("貸出中: 調布市立中央図書館"));
    // With openBD and Calil chosen, neither the bookseller nor the Mitaka catalogue is asked.
    EXPECT_EQ(env.search().bookseller().RequestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Mitaka).requestCount(), 0);

    // Kept for the next start: the library from Calil's list with its system.
    owned.reset();
    const QString saved = Text(folder.file(QStringLiteral("quillmoor.ini")));
    // Chofu came from Calil's list, so it is kept with its system id and prefecture. Mitaka,
    // listed as built-in, appears only in LibraryNames.
    EXPECT_TRUE(saved.contains(QStringLiteral("[CALIL]\r\nAppKey=%1\r\nLibraries=Tokyo_Chofu:東京都:%2\r\n")
                                   .arg(FakeCalil::kAppKey, kChofu)))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("LibraryNames=%1,%2\r\n").arg(kMitaka, kChofu)));
    EXPECT_TRUE(saved.contains(QStringLiteral("[BOOKDATA]\r\nSource=openBD\r\n")));
}
