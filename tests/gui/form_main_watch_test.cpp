/*
 * Drives the main window's watch-list actions end to end. The memo's text becomes the watch list
 * at DefaultWatchListPath, and the stop action removes that list only after a yes. XDG_CONFIG_HOME
 * is pointed into a temporary folder first so the list path lands there, and the variable is
 * restored at the end; a null value from qgetenv is taken as unset.
 */
#include "gui/form_main.h"
#include "gui/modal_driver.h"
#include "support/temp_folder.h"
#include "watch/watch_list.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(FormMainWatch, TheMemoBecomesTheWatchListAndStoppingRemovesItAfterAYes)
{
    const TempFolder folder;
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8());
    TFormMain form(folder.file(QStringLiteral("quillmoor.ini")));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // A memo without a book leaves no list behind.
    form.MemoIsbn->setPlainText(QStringLiteral("メモだけ"));
    QString told;
    // The handler is set before the trigger because the box is answered while trigger() is still
    // running.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->accept();
    });
    form.ActionFileWatchList->trigger();
    EXPECT_TRUE(told.contains(QStringLiteral("見張る本がありません")));
    // An empty result must not leave a file behind.
    EXPECT_FALSE(QFile::exists(DefaultWatchListPath()));

    // Three lines give two books. 4101010137 is the ten-digit form of the first line's number, and
    // the link's 4003101014 becomes 9784003101018, in the order first seen.
    form.MemoIsbn->setPlainText(QStringLiteral("978-4-10-101013-7\nhttps://calil.jp/book/4003101014\n4101010137\n"));
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->accept();
    });
    form.ActionFileWatchList->trigger();
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 冊を見張りリストにしました")));
    EXPECT_EQ(ReadWatchList(DefaultWatchListPath()),
              QStringList({QStringLiteral("9784101010137"), QStringLiteral("9784003101018")}));

    // No keeps the list; yes removes it.
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    form.ActionFileStopWatch->trigger();
    EXPECT_TRUE(QFile::exists(DefaultWatchListPath()));
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    form.ActionFileStopWatch->trigger();
    EXPECT_FALSE(QFile::exists(DefaultWatchListPath()));
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
}
