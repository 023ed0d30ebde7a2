/*
 * Tests for the general settings dialog. They cover its pages, texts and fixed size, its keys and
 * tab order, and the command that writes the dialog's values into a TAppConfig only when OK is
 * pressed. Other tests cover proxy port checks, dropped line breaks in pasted text, concurrent
 * readers during an apply, and the book data, cache and editions options. Plain widget tests build
 * a TFormConfigGeneral directly and fill it with SetConfig. Command tests arm WhenModal with a
 * step that plays the user, then run ActionConfigGeneralExecute and check the config once it
 * returns with the dialog closed. TSettingsSeen takes a snapshot of the proxy and key values, so a
 * test can prove that Cancel or a failed check left them as they were.
 */
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include <QRadioButton>
#include "config/ini_file.h"
#include "gui/cache_page.h"
#include "gui/config_commands.h"
#include "gui/form_config_general.h"
#include "gui/form_main.h"
#include "gui/help_window.h"
#include "gui/layout_scale.h"
#include "modal_driver.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Everything the dialog can change, to compare settings before and after.
struct TSettingsSeen
{
    // A copy of the whole proxy struct as GetProxySettings returned it, so the five proxy fields
    // are compared from a single read.
    TProxySettings proxy;
    QString keyId;
    QString secret;

    // The values are read once, here, so later changes to the config never alter a snapshot
    // already taken.
    explicit TSettingsSeen(const TAppConfig& config)
        : proxy(config.GetProxySettings()), keyId(config.GetAwsKeyID()), secret(config.GetSecretAccessKey())
    {
    }
    // Compares the five proxy fields, the key ID and the secret. Book data source, Calil key,
    // cache limit and editions are not part of it, so the tests for those check them on their own.
    bool operator==(const TSettingsSeen& other) const
    {
        return proxy.use == other.proxy.use && proxy.server == other.proxy.server && proxy.port == other.proxy.port
               && proxy.userName == other.proxy.userName && proxy.password == other.proxy.password
               && keyId == other.keyId && secret == other.secret;
    }
};

// Searches every QLabel below the edit's parent for the one whose buddy is the edit. The edit must
// have a parent widget. When no label points at the edit, the placeholder text is returned, so a
// missing buddy fails an EXPECT_EQ instead of crashing.
QString LabelOf(const QWidget* edit)
{
    for (const QLabel* label : edit->parentWidget()->findChildren<QLabel*>()) {
        if (label->buddy() == edit)
            return label->text();
    }
    return QStringLiteral("(no label)");
}

// Selecting everything first makes the typed text replace the old text. An empty string types
// nothing and leaves the selection, so Delete is pressed to clear it.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
}

// gtest builds a new fixture for each test, so every test starts from a default TAppConfig.
class ConfigGeneralCommand : public ::testing::Test
{
protected:
    TAppConfig config;

    // Runs the command; the step plays the user in the open dialog.
    void Run(std::function<void(TFormConfigGeneral*)> step)
    {
        // The step has to be armed before the command starts, because the assertions after Run
        // expect the command to have returned with the dialog already closed by the step.
        WhenModal<TFormConfigGeneral>(std::move(step));
        // No parent widget is given here. The main window test covers the parented case.
        ActionConfigGeneralExecute(nullptr, config);
    }
};

} // namespace

TEST(FormConfigGeneral, ShowsItsPagesWithTheirTextsAndKeepsItsSize)
{
    TFormConfigGeneral form;
    const LayoutScale scale(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("全般設定"));
    // The sizes go through the layout scale so that they match at any screen scaling. Minimum and
    // maximum size are equal, which means the dialog cannot be resized.
    EXPECT_EQ(form.minimumSize(), QSize(scale(428), scale(252)));
    EXPECT_EQ(form.maximumSize(), form.minimumSize());

    // Four pages, and the Amazon page is current when the dialog opens.
    ASSERT_EQ(form.PageControl1->count(), 4);
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("Amazon"));
    EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("Proxy"));
    EXPECT_EQ(form.PageControl1->tabText(2), QStringLiteral("書誌情報"));
    EXPECT_EQ(form.PageControl1->tabText(3), QStringLiteral("カーリル"));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetAmazon);

    EXPECT_EQ(LabelOf(form.EditAwsKeyId), QStringLiteral("Amazon Access Key ID"));
    EXPECT_EQ(LabelOf(form.EditSecretAccessKey), QStringLiteral("Amazon Secret Access Key"));
    EXPECT_EQ(form.CheckBoxProxyUse->text(), QStringLiteral("Proxyを使用する"));
    EXPECT_EQ(LabelOf(form.EditProxyServer), QStringLiteral("Server"));
    EXPECT_EQ(LabelOf(form.EditProxyPort), QStringLiteral("Port"));
    // The label text has a trailing space and must match exactly.
    EXPECT_EQ(LabelOf(form.EditProxyUserName), QStringLiteral("User Name "));
    EXPECT_EQ(LabelOf(form.EditProxyPassword), QStringLiteral("Password"));
    EXPECT_EQ(LabelOf(form.EditCalilAppKey), QStringLiteral("カーリル アプリケーションキー"));
    // The proxy password is shown in plain text, not masked.
    EXPECT_EQ(form.EditProxyPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.BtnHelp->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(form.BtnOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.BitBtn2->text(), QStringLiteral("キャンセル"));

    // The input method is off for the key and proxy edits. The Calil key edit is not in this list.
    for (const QLineEdit* edit : {form.EditAwsKeyId, form.EditSecretAccessKey, form.EditProxyServer,
                                  form.EditProxyPort, form.EditProxyUserName, form.EditProxyPassword})
        EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled)) << LabelOf(edit).toStdString();

    // Nine lines are expected: two notice lines, then the fixed text with its link.
    QStringList memo = form.Memo1->toPlainText().split(u'\n');
    // First, where it is seen without scrolling: no new keys, and the page
    // that needs none.
    ASSERT_EQ(memo.size(), 9);
    EXPECT_TRUE(memo[0].contains(QStringLiteral("新しいキーを発行していません"))) << memo[0].toStdString();
    EXPECT_TRUE(memo[1].contains(QStringLiteral("「書誌情報」ページ"))) << memo[1].toStdString();
    // The two notice lines are dropped, so the indices below count from the fixed text.
    memo = memo.mid(2);
    EXPECT_EQ(memo[0], QStringLiteral("Product Advertising API アカウントのAmazonのAccess Key IDとSecret Access "));
    EXPECT_EQ(memo[1], QStringLiteral("Keyを登録しないと、Amazonの検索ができません。"));
    EXPECT_EQ(memo[2], QStringLiteral("Product Advertising API アカウントの作成方法は、"));
    // The link is spread over three lines, and the three lines joined together must form a valid
    // URL.
    EXPECT_TRUE(QUrl(memo[3] + memo[4] + memo[5]).isValid());
    EXPECT_TRUE(memo[3].startsWith(QStringLiteral("https://")));
    EXPECT_EQ(memo[6], QStringLiteral("をご覧下さい。"));
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(FormConfigGeneral, ProxyEditsFollowTheCheckBoxAndKeepTheirTexts)
{
    TAppConfig config;  // the defaults: proxy off, 127.0.0.1:8080
    TFormConfigGeneral form;
    form.SetConfig(config);
    form.show();
    // The defaults have the proxy off, so all four proxy edits start disabled while still showing
    // the default server and port.
    const std::array edits{form.EditProxyServer, form.EditProxyPort, form.EditProxyUserName, form.EditProxyPassword};
    EXPECT_FALSE(form.CheckBoxProxyUse->isChecked());
    for (const QLineEdit* edit : edits)
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(form.EditProxyServer->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form.EditProxyPort->text(), QStringLiteral("8080"));
    EXPECT_TRUE(form.EditProxyUserName->text().isEmpty());
    EXPECT_TRUE(form.EditProxyPassword->text().isEmpty());

    form.PageControl1->setCurrentWidget(form.TabSheetProxy);
    // Clicking the check box enables all four edits.
    QTest::mouseClick(form.CheckBoxProxyUse, Qt::LeftButton);
    for (const QLineEdit* edit : edits)
        EXPECT_TRUE(edit->isEnabled());
    Retype(form.EditProxyUserName, QStringLiteral("reader"));
    // Unchecking disables the edits but keeps what was typed into them.
    QTest::mouseClick(form.CheckBoxProxyUse, Qt::LeftButton);
    for (const QLineEdit* edit : edits)
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(form.EditProxyUserName->text(), QStringLiteral("reader"));

    // Filling from settings with the proxy in use enables them as well.
    config.SetProxyUse(true);
    // A fresh form shows that SetConfig sets the enabled state as well, not only a click on the
    // check box.
    TFormConfigGeneral second;
    second.SetConfig(config);
    for (const QLineEdit* edit : {second.EditProxyServer, second.EditProxyPort, second.EditProxyUserName,
                                  second.EditProxyPassword})
        EXPECT_TRUE(edit->isEnabled());
}

TEST(FormConfigGeneral, EnterAndEscapePressNoButtonButAFocusedButtonTakesEnter)
{
    TAppConfig config;
    TFormConfigGeneral form;
    form.SetConfig(config);
    QSignalSpy accepted(&form, &QDialog::accepted);
    QSignalSpy rejected(&form, &QDialog::rejected);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // No button is default or auto-default, so Return in an edit cannot click OK.
    for (const QPushButton* button : {form.BtnHelp, form.BtnOk, form.BitBtn2})
        EXPECT_FALSE(button->isDefault() || button->autoDefault());

    form.EditAwsKeyId->setFocus();
    QTest::keyClick(form.EditAwsKeyId, Qt::Key_Return);
    QTest::keyClick(form.EditAwsKeyId, Qt::Key_Enter);
    QTest::keyClick(form.EditAwsKeyId, Qt::Key_Escape);
    // Escape sent to the dialog itself does not reject it either.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(rejected.count(), 0);

    // Return on a focused button clicks that button. Here it is Cancel, so the dialog is rejected
    // exactly once.
    form.BitBtn2->setFocus();
    QTest::keyClick(form.BitBtn2, Qt::Key_Return);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
}

TEST(FormConfigGeneral, TabGoesThroughThePageThenTheButtons)
{
    TAppConfig config;
    // With the proxy on, the proxy edits are enabled and so they are in the tab chain.
    config.SetProxyUse(true);
    TFormConfigGeneral form;
    form.SetConfig(config);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Presses Tab on whichever widget has focus and records where the focus lands after each step.
    const auto walk = [&](int steps) {
        std::vector<QWidget*> seen;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.push_back(QApplication::focusWidget());
        }
        return seen;
    };
    // A QTabWidget may hand its focus to its tab bar through a focus proxy. The proxy is used when
    // there is one, so the comparison matches the widget that really holds the focus.
    QWidget* const tabs = form.PageControl1->focusProxy() != nullptr ? form.PageControl1->focusProxy()
                                                                      : form.PageControl1;
    tabs->setFocus(Qt::TabFocusReason);
    // Six steps go round the Amazon page and the buttons and come back to the tabs.
    EXPECT_EQ(walk(6), (std::vector<QWidget*>{form.EditAwsKeyId, form.EditSecretAccessKey, form.BtnHelp, form.BtnOk,
                                              form.BitBtn2, tabs}));

    form.PageControl1->setCurrentWidget(form.TabSheetProxy);
    tabs->setFocus(Qt::TabFocusReason);
    // The Proxy page has five focusable fields, so nine steps are needed to come back to the tabs.
    EXPECT_EQ(walk(9), (std::vector<QWidget*>{form.CheckBoxProxyUse, form.EditProxyServer, form.EditProxyPort,
                                              form.EditProxyUserName, form.EditProxyPassword, form.BtnHelp,
                                              form.BtnOk, form.BitBtn2, tabs}));
}

TEST(FormConfigGeneral, HelpButtonAndF1OpenTheGeneralSettingsTopic)
{
    TFormConfigGeneral form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // The help button opens the help window at the general settings topic.
    QTest::mouseClick(form.BtnHelp, Qt::LeftButton);
    ASSERT_NE(THelpWindow::Instance(), nullptr);
    EXPECT_EQ(THelpWindow::Instance()->CurrentPage().fileName(), QStringLiteral("general_settings.html"));

    // The contents are shown first, so the F1 check below only passes if F1 itself opens the topic
    // again.
    THelpWindow::ShowContents();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.EditAwsKeyId, Qt::Key_F1);
    EXPECT_EQ(THelpWindow::Instance()->CurrentPage().fileName(), QStringLiteral("general_settings.html"));
    THelpWindow::Instance()->close();
    // The window deletes itself once closed; let it go before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ConfigGeneralCommand, StoresTrimmedKeysAndProxyTextsAsTyped)
{
    Run([](TFormConfigGeneral* form) {
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetAmazon);
        // Spaces and the tab around both keys are trimmed before they are stored.
        Retype(form->EditAwsKeyId, QStringLiteral("  AKIAEXAMPLE \t"));
        Retype(form->EditSecretAccessKey, QStringLiteral(" secret/key+1  "));
        form->PageControl1->setCurrentWidget(form->TabSheetProxy);
        QTest::mouseClick(form->CheckBoxProxyUse, Qt::LeftButton);
        Retype(form->EditProxyServer, QStringLiteral(" proxy.example.jp "));
        // Port 0 is accepted. The proxy texts below are stored with their spaces.
        Retype(form->EditProxyPort, QStringLiteral("0"));
        Retype(form->EditProxyUserName, QStringLiteral(" reader "));
        Retype(form->EditProxyPassword, QStringLiteral(" pass word "));
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(config.GetAwsKeyID(), QStringLiteral("AKIAEXAMPLE"));
    EXPECT_EQ(config.GetSecretAccessKey(), QStringLiteral("secret/key+1"));
    EXPECT_TRUE(config.GetProxyUse());
    EXPECT_EQ(config.GetProxyServer(), QStringLiteral(" proxy.example.jp "));
    EXPECT_EQ(config.GetProxyPort(), 0);
    EXPECT_EQ(config.GetProxyUserName(), QStringLiteral(" reader "));
    EXPECT_EQ(config.GetProxyPassword(), QStringLiteral(" pass word "));

    // No range check: a port beyond 65535 or below 0 is stored as typed.
    for (const auto& [typed, stored] : {std::pair{"70000", 70000}, std::pair{"-1", -1}}) {
        // A structured binding cannot be captured directly before C++20, so an init-capture copies
        // the pointer.
        Run([typed = typed](TFormConfigGeneral* form) {
            Retype(form->EditProxyPort, QString::fromLatin1(typed));
            QTest::mouseClick(form->BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(config.GetProxyPort(), stored);
    }
}

TEST_F(ConfigGeneralCommand, PastedLineBreaksNeverReachTheSettingsFile)
{
    // The clipboard text holds a CR LF in the middle and a LF at the end.
    QApplication::clipboard()->setText(QStringLiteral("ID\r\nSecretAccessKey=INJECTED\n"));
    Run([](TFormConfigGeneral* form) {
        QTest::mouseClick(form->CheckBoxProxyUse, Qt::LeftButton);
        // The proxy check box was clicked first, so these edits are enabled and accept the paste.
        for (QLineEdit* edit : {form->EditAwsKeyId, form->EditSecretAccessKey, form->EditProxyServer,
                                form->EditProxyUserName, form->EditProxyPassword, form->EditCalilAppKey}) {
            edit->clear();
            edit->paste();
        }
        // The port gets its own numeric paste, because the joined text is no number and would stop
        // OK with a warning.
        form->EditProxyPort->clear();
        QApplication::clipboard()->setText(QStringLiteral("3128\r\n"));
        form->EditProxyPort->paste();
        // A port warning would be a fault; close it rather than hang. The
        // timer goes with the dialog when OK closes it.
        QTimer::singleShot(200, form, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "warned: " << box->text().toStdString();
                box->accept();
            }
        });
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    // Each edit is expected to hold the pasted text with both line breaks gone.
    const QString joined = QStringLiteral("IDSecretAccessKey=INJECTED");
    EXPECT_EQ(config.GetAwsKeys().accessKeyId, joined);
    EXPECT_EQ(config.GetProxyPassword(), joined);
    EXPECT_EQ(config.GetProxyPort(), 3128);
    EXPECT_EQ(config.GetCalilAppKey(), joined);

    TempFolder folder;
    config.Save(folder.file(QStringLiteral("q.ini")));
    const TIniFile saved = TIniFile::FromFile(folder.file(QStringLiteral("q.ini")));
    // Exactly two keys in the AMAZON section: the pasted "SecretAccessKey=" never became a line of
    // its own in the file.
    EXPECT_EQ(saved.KeyNames(QStringLiteral("AMAZON")),
              QStringList({QStringLiteral("AwsKeyID"), QStringLiteral("SecretAccessKey")}));
    // The same holds for the PROXY section.
    for (const QString& key : saved.KeyNames(QStringLiteral("PROXY")))
        EXPECT_NE(key, QStringLiteral("SecretAccessKey"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("PROXY"), QStringLiteral("Server"), QString()), joined);
}

TEST_F(ConfigGeneralCommand, PortThatIsNoNumberWarnsAndKeepsTheDialogOpen)
{
    // The proxy is on, so the port edit is enabled and can take the focus later.
    config.SetProxyUse(true);
    const TSettingsSeen before(config);
    Run([&](TFormConfigGeneral* form) {
        Retype(form->EditAwsKeyId, QStringLiteral("KEY"));
        form->PageControl1->setCurrentWidget(form->TabSheetProxy);
        Retype(form->EditProxyPort, QStringLiteral("abc"));
        // Going back to the Amazon page lets the test prove that the failed check switches to the
        // Proxy page itself.
        form->PageControl1->setCurrentWidget(form->TabSheetAmazon);

        int warnings = 0;
        // The handler is armed before OK is clicked, because the warning opens as a modal box
        // inside that click.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            ++warnings;
            EXPECT_EQ(box->text(), QStringLiteral("ProxyのPortが不正です。"));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
        EXPECT_EQ(warnings, 1);
        EXPECT_TRUE(form->isVisible());
        // The failed check stored nothing, not even the key that passed its own check.
        EXPECT_TRUE(TSettingsSeen(config) == before);
        // The field in fault is shown and takes the focus.
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetProxy);
        EXPECT_EQ(form->focusWidget(), form->EditProxyPort);

        // Once the port is a number, one OK stores both the port and the key typed earlier.
        Retype(form->EditProxyPort, QStringLiteral("3128"));
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(config.GetProxyPort(), 3128);
    EXPECT_EQ(config.GetAwsKeyID(), QStringLiteral("KEY"));
}

TEST_F(ConfigGeneralCommand, PortIsCheckedAlsoWhenTheProxyIsOff)
{
    const TSettingsSeen before(config);
    Run([&](TFormConfigGeneral* form) {
        form->PageControl1->setCurrentWidget(form->TabSheetProxy);
        // The edit can only be typed into while it is enabled, so the proxy is switched on, the
        // bad port is typed, and the proxy is switched off again.
        QTest::mouseClick(form->CheckBoxProxyUse, Qt::LeftButton);
        // The space makes the text no number.
        Retype(form->EditProxyPort, QStringLiteral("80 80"));
        QTest::mouseClick(form->CheckBoxProxyUse, Qt::LeftButton);
        form->PageControl1->setCurrentWidget(form->TabSheetAmazon);

        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        // The disabled port edit cannot take the focus; the check box that
        // unlocks it does.
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetProxy);
        EXPECT_EQ(form->focusWidget(), form->CheckBoxProxyUse);
        // Cancel, so the bad port never reaches the config.
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    });
    EXPECT_TRUE(TSettingsSeen(config) == before);
}

TEST_F(ConfigGeneralCommand, UncheckingTheProxyKeepsItsValues)
{
    config.SetProxyUse(true);
    config.SetProxyServer(QStringLiteral("proxy.lan"));
    config.SetProxyPort(3128);
    config.SetProxyUserName(QStringLiteral("u"));
    config.SetProxyPassword(QStringLiteral("p"));
    Run([](TFormConfigGeneral* form) {
        form->PageControl1->setCurrentWidget(form->TabSheetProxy);
        // A single click unchecks the proxy, which was on in the config.
        QTest::mouseClick(form->CheckBoxProxyUse, Qt::LeftButton);
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    EXPECT_FALSE(config.GetProxyUse());
    EXPECT_EQ(config.GetProxyServer(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(config.GetProxyPort(), 3128);
    EXPECT_EQ(config.GetProxyUserName(), QStringLiteral("u"));
    EXPECT_EQ(config.GetProxyPassword(), QStringLiteral("p"));
}

TEST_F(ConfigGeneralCommand, CancelAndTheCloseBoxChangeNothingAndTheNextOpeningShowsAmazon)
{
    config.SetAwsKeyID(QStringLiteral("OLD"));
    const TSettingsSeen before(config);
    // Changes every key and proxy field, and leaves the Proxy page current with the proxy switched
    // on.
    const auto editEverything = [](TFormConfigGeneral* form) {
        Retype(form->EditAwsKeyId, QStringLiteral("NEW"));
        Retype(form->EditSecretAccessKey, QStringLiteral("NEW"));
        form->PageControl1->setCurrentWidget(form->TabSheetProxy);
        QTest::mouseClick(form->CheckBoxProxyUse, Qt::LeftButton);
        for (QLineEdit* edit : {form->EditProxyServer, form->EditProxyPort, form->EditProxyUserName,
                                form->EditProxyPassword})
            Retype(edit, QStringLiteral("1"));
    };
    Run([&](TFormConfigGeneral* form) {
        editEverything(form);
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    });
    EXPECT_TRUE(TSettingsSeen(config) == before);

    // The Amazon page is current again, even though the last run left the Proxy page showing.
    Run([&](TFormConfigGeneral* form) {
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetAmazon);
        editEverything(form);
        // Closing the window takes the same path as the close box.
        form->close();
    });
    EXPECT_TRUE(TSettingsSeen(config) == before);
}

TEST(ConfigGeneralFromTheMainWindow, ChangesReachTheSettingsFileAtExit)
{
    TempFolder folder;
    // The settings file lives in a temporary folder so the test never touches real settings.
    const QString file = folder.file(QStringLiteral("quillmoor.ini"));
    {
        // The window is kept in a scope, so it is destroyed before the file is read at the end.
        TFormMain form(file);
        EXPECT_TRUE(form.ActionConfigGeneral->isEnabled());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        WhenModal<TFormConfigGeneral>([&](TFormConfigGeneral* dialog) {
            EXPECT_EQ(dialog->parentWidget(), &form);
            // The dialog must be centred on the main window, give or take 2 pixels.
            EXPECT_LE((dialog->geometry().center() - form.geometry().center()).manhattanLength(), 2);
            // The main window waits for the dialog; the help can be read.
            QTest::mouseClick(dialog->BtnHelp, Qt::LeftButton);
            ASSERT_NE(THelpWindow::Instance(), nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(THelpWindow::Instance()));
            // While the modal dialog is open, the help window takes clicks and the main window
            // does not.
            EXPECT_TRUE(TakesClicks(THelpWindow::Instance()));
            EXPECT_FALSE(TakesClicks(&form));
            THelpWindow::Instance()->close();
            Retype(dialog->EditAwsKeyId, QStringLiteral(" AKIAFILE "));
            QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        });
        form.ActionConfigGeneral->trigger();
        // Runs the pending deferred deletes, including the closed help window's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The key was trimmed before it was stored.
        EXPECT_EQ(form.Config().GetAwsKeyID(), QStringLiteral("AKIAFILE"));
    }
    // The value reaches the file only once the window is gone, with CR LF line ends.
    EXPECT_TRUE(folder.read(QStringLiteral("quillmoor.ini")).contains("AwsKeyID=AKIAFILE\r\n"));
}

// Workers may read the settings while the user confirms the dialog during a
// search. Every value read must be one the user had or gave, and a proxy
// snapshot must never mix in an older value behind a newer one.
TEST(ConfigGeneralDuringASearch, ConfirmingNeverTearsWhatWorkersRead)
{
    TAppConfig config;
    TFormConfigGeneral first;
    TFormConfigGeneral second;
    // Every text gets a tag as its last character, so sideOf can tell which form a value came
    // from.
    const auto fill = [](TFormConfigGeneral& form, bool use, const QString& tag, const QString& port) {
        form.CheckBoxProxyUse->setChecked(use);
        form.EditAwsKeyId->setText(QStringLiteral("KEY-") + tag);
        form.EditSecretAccessKey->setText(QStringLiteral("SECRET-") + tag);
        form.EditProxyServer->setText(QStringLiteral("server-") + tag);
        form.EditProxyPort->setText(port);
        form.EditProxyUserName->setText(QStringLiteral("user-") + tag);
        form.EditProxyPassword->setText(QStringLiteral("password-") + tag);
    };
    // The first form has the proxy off, tag "a" and port 1111. The second has the proxy on, tag
    // "b" and port 2222.
    fill(first, false, QStringLiteral("a"), QStringLiteral("1111"));
    fill(second, true, QStringLiteral("b"), QStringLiteral("2222"));
    // Applying the first form beforehand means every value a worker sees is either wholly "a" or
    // comes from an apply.
    ApplyConfigGeneral(first, config);

    // 0: a field holds the first form's value, 1: the second's, -1: neither.
    const auto sideOf = [](const QString& value) {
        return value.endsWith(u'a') ? 0 : value.endsWith(u'b') ? 1 : -1;
    };
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                const TProxySettings proxy = config.GetProxySettings();
                // The proxy flag also marks a side: it is off only for the first form and on only
                // for the second.
                const std::array<int, 5> sides{proxy.use ? 1 : 0, sideOf(proxy.server),
                                               proxy.port == 1111 ? 0 : proxy.port == 2222 ? 1 : -1,
                                               sideOf(proxy.userName), sideOf(proxy.password)};
                // Counts changes of side between neighbouring fields. Any change means the
                // snapshot mixes the two forms.
                int changes = 0;
                for (std::size_t i = 0; i < sides.size(); ++i) {
                    if (sides[i] < 0)
                        ++torn;
                    if (i > 0 && sides[i] != sides[i - 1])
                        ++changes;
                }
                // A confirmed dialog stores the proxy as one value: a snapshot
                // is wholly old or wholly new.
                if (changes > 0)
                    ++torn;
                // So is the key pair a batch is signed with.
                const TAwsKeys keys = config.GetAwsKeys();
                if (sideOf(keys.accessKeyId) < 0 || sideOf(keys.accessKeyId) != sideOf(keys.secretAccessKey))
                    ++torn;
                ++reads;
            }
        });
    }
    // Rounds alternate between the forms and start with the second, since the first is already
    // applied.
    for (int round = 0; round < 20000; ++round)
        ApplyConfigGeneral(round % 2 == 0 ? second : first, config);
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(torn.load(), 0);
    // At least one read must have happened, so a zero tear count is not empty.
    EXPECT_GT(reads.load(), 0);
}

TEST(FormConfigGeneral, BookDataPageOffersThreeSourcesEachWithWhatItNeeds)
{
    TAppConfig config;
    TFormConfigGeneral form;
    form.SetConfig(config);
    form.PageControl1->setCurrentWidget(form.TabSheetBookData);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // With default settings, Amazon is the chosen source.
    EXPECT_TRUE(form.RadioBookDataAmazon->isChecked());
    EXPECT_TRUE(form.RadioBookDataAmazon->text().startsWith(QStringLiteral("Amazon")));
    EXPECT_TRUE(form.LabelBookDataAmazon->text().contains(QStringLiteral("キーの登録が必要")));
    EXPECT_TRUE(form.RadioBookDataOpenBd->text().contains(QStringLiteral("openBD")));
    EXPECT_TRUE(form.RadioBookDataOpenBd->text().contains(QStringLiteral("国立国会図書館サーチ")));
    EXPECT_TRUE(form.LabelBookDataOpenBd->text().contains(QStringLiteral("キー不要")));
    EXPECT_TRUE(form.RadioBookDataNone->text().contains(QStringLiteral("図書館だけ")));
    // Every choice and its line stay inside the page, none over another.
    const QRect page = form.TabSheetBookData->rect();
    // A null rect intersects nothing, so the first widget passes the overlap check.
    QRect previous;
    for (const QWidget* widget : {static_cast<QWidget*>(form.RadioBookDataAmazon), static_cast<QWidget*>(form.LabelBookDataAmazon),
                                  static_cast<QWidget*>(form.RadioBookDataOpenBd), static_cast<QWidget*>(form.LabelBookDataOpenBd),
                                  static_cast<QWidget*>(form.RadioBookDataNone), static_cast<QWidget*>(form.LabelBookDataNone)}) {
        EXPECT_TRUE(page.contains(widget->geometry())) << widget->metaObject()->className() << " "
            << widget->geometry().y() << "+" << widget->geometry().height() << " in " << page.height();
        // Each widget is checked only against the one just before it in this list.
        EXPECT_FALSE(widget->geometry().intersects(previous)) << widget->metaObject()->className();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // Each label is tall enough to show its wrapped text in full at its current width.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        previous = widget->geometry();
    }

    // SetConfig called again on the same form updates the radio buttons.
    config.SetBookDataSource(TBookDataSource::None);
    form.SetConfig(config);
    EXPECT_TRUE(form.RadioBookDataNone->isChecked());
    EXPECT_FALSE(form.RadioBookDataAmazon->isChecked());
}

TEST_F(ConfigGeneralCommand, TheChosenBookDataSourceIsStoredOnOkOnly)
{
    Run([](TFormConfigGeneral* form) {
        form->PageControl1->setCurrentWidget(form->TabSheetBookData);
        QTest::mouseClick(form->RadioBookDataOpenBd, Qt::LeftButton);
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    });
    // Cancel left the default source in place.
    EXPECT_EQ(config.GetBookDataSource(), TBookDataSource::Amazon);

    Run([](TFormConfigGeneral* form) {
        form->PageControl1->setCurrentWidget(form->TabSheetBookData);
        QTest::mouseClick(form->RadioBookDataOpenBd, Qt::LeftButton);
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(config.GetBookDataSource(), TBookDataSource::OpenBd);
    // The next opening shows the stored choice.
    Run([](TFormConfigGeneral* form) {
        EXPECT_TRUE(form->RadioBookDataOpenBd->isChecked());
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(config.GetBookDataSource(), TBookDataSource::OpenBd);
}

TEST_F(ConfigGeneralCommand, TheCacheSizeLimitIsShownAndOnOkStoredAndGivenToTheCache)
{
    TempFolder folder;
    TLookupCache cache(folder.file(QStringLiteral("lookups.sqlite")));
    // The button is passed as a pointer to member, so one helper covers both OK and Cancel.
    const auto run = [&](int typed, QPushButton* TFormConfigGeneral::*button) {
        WhenModal<TFormConfigGeneral>([&](TFormConfigGeneral* form) {
            ASSERT_NE(form->PageCache, nullptr);
            form->PageControl1->setCurrentWidget(form->PageCache);
            EXPECT_EQ(form->PageCache->SpinSizeLimit->value(), config.GetCacheSizeLimitMb());
            form->PageCache->SpinSizeLimit->setValue(typed);
            QTest::mouseClick(form->*button, Qt::LeftButton);
        });
        // The cache is handed to the command so that OK can pass the new limit on to it.
        ActionConfigGeneralExecute(nullptr, config, &cache);
    };
    run(50, &TFormConfigGeneral::BitBtn2);
    // Cancel keeps the shown 200 MB limit, and the cache keeps its default.
    EXPECT_EQ(config.GetCacheSizeLimitMb(), 200);
    EXPECT_EQ(cache.SizeLimit(), TLookupCache::kDefaultSizeLimit);
    run(50, &TFormConfigGeneral::BtnOk);
    EXPECT_EQ(config.GetCacheSizeLimitMb(), 50);
    // The limit is stored in megabytes and the cache gets it in bytes: 50 × 1024 × 1024 =
    // 52428800.
    EXPECT_EQ(cache.SizeLimit(), 50 * 1024 * 1024);
    // The step checks that the spin box shows the stored 50.
    run(50, &TFormConfigGeneral::BtnOk); // shown as stored
}

TEST_F(ConfigGeneralCommand, OtherEditionsAreAskedForOnTheBookDataPageAndStoredOnOkOnly)
{
    // Builds a step that checks the box's text, state and place, clicks it, and then presses the
    // given button.
    const auto toggle = [](QPushButton* TFormConfigGeneral::*button, bool shownBefore) {
        return [button, shownBefore](TFormConfigGeneral* form) {
            form->PageControl1->setCurrentWidget(form->TabSheetBookData);
            EXPECT_EQ(form->CheckBoxEditions->text(), QStringLiteral("他の版（単行本・文庫・新装版など）も探す"));
            EXPECT_EQ(form->CheckBoxEditions->isChecked(), shownBefore);
            // Inside the page, below the last choice.
            EXPECT_TRUE(form->TabSheetBookData->rect().contains(form->CheckBoxEditions->geometry()))
                << form->CheckBoxEditions->geometry().bottom() << " in " << form->TabSheetBookData->height();
            EXPECT_GT(form->CheckBoxEditions->y(), form->LabelBookDataNone->geometry().bottom());
            QTest::mouseClick(form->CheckBoxEditions, Qt::LeftButton);
            QTest::mouseClick(form->*button, Qt::LeftButton);
        };
    };
    // Unchecked to checked, then OK: the option is stored as on.
    Run(toggle(&TFormConfigGeneral::BtnOk, false));
    EXPECT_TRUE(config.GetEditionsSearched());
    // Cancel drops the click, so the option stays on.
    Run(toggle(&TFormConfigGeneral::BitBtn2, true));
    EXPECT_TRUE(config.GetEditionsSearched());
    // Checked to unchecked, then OK: the option is stored as off.
    Run(toggle(&TFormConfigGeneral::BtnOk, true));
    EXPECT_FALSE(config.GetEditionsSearched());
}
