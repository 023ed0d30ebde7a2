/*
 * Checks that reading lists reach the ISBN memo by three routes: Ctrl+O opening an exported CSV, a
 * dropped file or link, and the paste-ISBNs command applied to clipboard text. Reading runs off
 * the main thread, so each test waits until the status line no longer shows the reading message.
 * Then the memo lines are checked, along with the status summary of books read, duplicates and
 * entries without an ISBN. Books already in the memo are not added again, and a file that is not
 * text is refused with a message through the exception display.
 */
#include "gui/form_main.h"
#include "gui/memo_lines.h"
#include "gui/modal_driver.h"
#include "gui/quillmoor_application.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "util/code_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Shown while a read is in progress; Read waits until the status changes from it.
const QString kReading = QStringLiteral("読書リストを読み込んでいます…");

class FormMainReadingList : public ::testing::Test
{
protected:
    TempFolder folder;
    TFormMain form{folder.file(QStringLiteral("quillmoor.ini"))};

    FormMainReadingList()
    {
        // The Qt-drawn dialog lets the test type the file name.
        form.OpenDialogList->setOption(QFileDialog::DontUseNativeDialog);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        // Shortcuts such as Ctrl+O are sent to the memo, so it starts with the focus.
        form.MemoIsbn->setFocus();
    }

    QStringList Lines() const { return MemoLines(*form.MemoIsbn); }
    QString Status() const { return form.StatusBar1->currentMessage(); }
    // The reading runs off the main thread; its end shows in the status line.
    bool Read() { return WaitUntil([this] { return Status() != kReading; }); }

    // A drag that enters the widget, moves over it and lets go, as a file
    // manager or a browser sends it.
    static bool Drop(QWidget* target, QMimeData* data)
    {
        // Sends enter, move and drop in that order; the drop is only sent if the move was
        // accepted, since nothing is dropped on a target that refuses.
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
};

} // namespace

TEST_F(FormMainReadingList, CtrlOReadsABooklogExportAndAddsOnlyBooksNotInTheMemo)
{
    // Three rows in the export's column layout. The first has an ISBN-10, an ISBN-13 and a quoted
    // note holding a comma, doubled quotes and a newline. The second has only a code that is not
    // an ISBN, and the third only an ISBN-10.
    const QString booklog =
        QStringLiteral("1,4101010137,9784101010137,-,5,読み終わった,\"良い、\"\"本\"\"\n二行目\",,,2024-01-05 10:00:00,,"
                       "こころ,夏目漱石,新潮社,1952,,,400\r\n"
                       "1,B00ABCDEFG,,-,,積読,,,,2024-01-06 10:00:00,,電子版,誰か,誰か,2020,,,500\r\n"
                       "1,4003101014,,-,,積読,,,,2024-01-07 10:00:00,,坊っちゃん,夏目漱石,岩波書店,1929,,,300\r\n");
    // Written in Shift_JIS, the encoding the reader has to decode.
    folder.write(QStringLiteral("booklog.csv"), EncodeCodePage(booklog, kCodePageShiftJis));
    // The first row's book is already in the memo in another form, so only the third row's book is
    // added.
    form.MemoIsbn->setPlainText(QStringLiteral("4-10-101013-7"));

    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(folder.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("booklog.csv"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Ctrl+O on the memo opens the file dialog handled above.
    QTest::keyClick(form.MemoIsbn, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Status(), QStringLiteral("ブクログのCSVから 2 冊を読み込みました（重複 0、ISBNのない項目 1）"));
    // Existing text is kept as typed, and added books are written as ISBN-13; for example,
    // 4003101014 becomes 9784003101018.
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("4-10-101013-7"), QStringLiteral("9784003101018")}));
    // One edit, undone at once.
    form.MemoIsbn->undo();
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("4-10-101013-7")}));
}

TEST_F(FormMainReadingList, ADroppedFileOrLinkBringsItsBooksAndABinaryFileNothing)
{
    // A page with two product links: one whose code is an ISBN and one whose code is not.
    folder.write(QStringLiteral("page.html"),
                 "<html><body><a href=\"https://www.amazon.co.jp/dp/4101010137\">こころ</a>"
                 "<a href=\"https://www.amazon.co.jp/dp/B00ABCDEFG\">電子版</a></body></html>");
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(folder.file(QStringLiteral("page.html")))});
    // Dropped on the viewport, where the memo accepts drops.
    ASSERT_TRUE(Drop(form.MemoIsbn->viewport(), &file));
    ASSERT_TRUE(Read());
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("9784101010137")}));
    EXPECT_EQ(Status(), QStringLiteral("HTMLから 1 冊を読み込みました（重複 0、ISBNのない項目 1）"));

    // A link dropped anywhere on the window.
    QMimeData link;
    // A URL whose path ends in an ISBN-10, dropped on the window itself rather than on the memo.
    link.setUrls({QUrl(QStringLiteral("https://calil.jp/book/4003101014"))});
    ASSERT_TRUE(Drop(&form, &link));
    ASSERT_TRUE(Read());
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("9784101010137"), QStringLiteral("9784003101018")}));

    QStringList shown;
    const auto previous =
        TQuillmoorApplication::SetExceptionDisplay([&](const QString& message) { shown.append(message); });
    // A file that does not hold text.
    folder.write(QStringLiteral("cover.png"), QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001"));
    QMimeData binary;
    binary.setUrls({QUrl::fromLocalFile(folder.file(QStringLiteral("cover.png")))});
    ASSERT_TRUE(Drop(form.MemoIsbn->viewport(), &binary));
    ASSERT_TRUE(Read());
    TQuillmoorApplication::SetExceptionDisplay(previous);
    // The file is refused with a message that names it, and the memo is unchanged.
    EXPECT_EQ(shown, QStringList({QStringLiteral("ファイル「cover.png」は文字で書かれたものではないため読み込みません。")}));
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("9784101010137"), QStringLiteral("9784003101018")}));
}

TEST_F(FormMainReadingList, PastingTheIsbnsOfTheClipboardLeavesOrdinaryPastingAsItWas)
{
    // Full-width letters, digits and dashes, plus a phone number on the second line that must not
    // be taken for an ISBN.
    const QString copied = QStringLiteral("こころ ＩＳＢＮ ９７８−４−１０−１０１０１３−７\n電話 03-3456-7890");
    QApplication::clipboard()->setText(copied);
    form.PopupMenuIsbnPopup();
    EXPECT_TRUE(form.ActionPopupIsbnPasteIsbns->isEnabled());
    // Ctrl+Shift+V runs the ISBN paste, which is read like a file and summed up in the status
    // line.
    QTest::keyClick(form.MemoIsbn, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("9784101010137")}));
    EXPECT_EQ(Status(), QStringLiteral("テキストから 1 冊を読み込みました（重複 0、ISBNのない項目 0）"));

    // Plain Ctrl+V still pastes the clipboard text as it is, after the existing line.
    QTest::keyClick(form.MemoIsbn, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.MemoIsbn->toPlainText(), QStringLiteral("9784101010137\n") + copied);
}
