/*
 * Checks the ISBN memo of the main window and the commands of its popup menu. The menu is checked
 * for which items are enabled given the text, selection, undo history and clipboard. Other tests
 * cover removing repeated lines and converting each line to ISBN-10, with errors sent to the
 * application's exception display. They also cover the clear button and F1 help, the initial
 * captions and hints, pasting without clipboard text, and Tab leaving the memo. Each test gets a
 * fresh window that reads its settings from a temporary folder and reads the memo back line by
 * line through MemoLines.
 */
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "gui/help_window.h"
#include "gui/memo_lines.h"
#include "gui/quillmoor_application.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FormMainMemo : public ::testing::Test
{
protected:
    TempFolder folder;
    // Declared after folder, so the temporary folder exists before the form is built with its
    // settings path.
    TFormMain form{folder.file(QStringLiteral("quillmoor.ini"))};

    // Lines are joined with bare newlines.
    void SetLines(const QStringList& lines) { form.MemoIsbn->setPlainText(lines.join(u'\n')); }
    QStringList Lines() const { return MemoLines(*form.MemoIsbn); }
};

} // namespace

TEST_F(FormMainMemo, PopupEnablesOnlyWhatCanBeDone)
{
    // Emptied so that Paste starts disabled.
    QApplication::clipboard()->clear();
    // Called directly, as the menu would before it shows, to refresh each item's enabled state.
    form.PopupMenuIsbnPopup();
    // With no text, selection, undo history or clipboard text these items are off. The conversion
    // stays on, and on empty text it leaves the memo empty.
    EXPECT_FALSE(form.ActionPopupIsbnSelectAll->isEnabled());
    EXPECT_FALSE(form.ActionPopupIsbnOverlapping->isEnabled());
    EXPECT_FALSE(form.ActionPopupIsbnCut->isEnabled());
    EXPECT_FALSE(form.ActionPopupIsbnUndo->isEnabled());
    EXPECT_FALSE(form.ActionPopupIsbnPaste->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnChangeIsbn10->isEnabled());
    form.ActionPopupIsbnChangeIsbn10->trigger();
    EXPECT_TRUE(form.MemoIsbn->toPlainText().isEmpty());

    form.show();
    form.MemoIsbn->setFocus();
    // Typed with the window shown and the memo focused, so the keys reach it and leave an undo
    // step.
    QTest::keyClicks(form.MemoIsbn, QStringLiteral("4101010013"));
    form.PopupMenuIsbnPopup();
    // Select all gives Cut, Copy and Delete a selection, and the clipboard text enables Paste.
    form.ActionPopupIsbnSelectAll->trigger();
    QApplication::clipboard()->setText(QStringLiteral("9784101010014"));
    form.PopupMenuIsbnPopup();
    EXPECT_TRUE(form.ActionPopupIsbnUndo->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnCut->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnCopy->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnDelete->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnPaste->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnSelectAll->isEnabled());
    EXPECT_TRUE(form.ActionPopupIsbnOverlapping->isEnabled());

    // Paste over the selection, then undo it.
    form.ActionPopupIsbnPaste->trigger();
    EXPECT_EQ(form.MemoIsbn->toPlainText(), QStringLiteral("9784101010014"));
    form.ActionPopupIsbnUndo->trigger();
    EXPECT_EQ(form.MemoIsbn->toPlainText(), QStringLiteral("4101010013"));
}

TEST_F(FormMainMemo, RemovesRepeatedLinesKeepingTheFirst)
{
    // The second 412345678X is dropped as a repeat of the lowercase line, so the case of the x
    // does not count. The two empty lines also count as repeats, and one is kept.
    SetLines({QStringLiteral("4101010013"), QStringLiteral("4101010013"), QString(), QString(),
              QStringLiteral("412345678x"), QStringLiteral("412345678X")});
    form.ActionPopupIsbnOverlapping->trigger();
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("4101010013"), QString(), QStringLiteral("412345678x")}));
    // One edit, undone at once.
    form.MemoIsbn->undo();
    EXPECT_EQ(Lines().size(), 6);
}

TEST_F(FormMainMemo, ConvertsEveryLineToIsbn10OrLeavesTheMemoAlone)
{
    // A hyphenated ISBN-13, a line with no ISBN, and a hyphenated ISBN-10. The middle line becomes
    // empty, and both ISBNs become the same ten digits.
    SetLines({QStringLiteral("978-4-10-101001-4"), QStringLiteral("吾輩は猫である"), QStringLiteral("4-10-101001-3")});
    form.ActionPopupIsbnChangeIsbn10->trigger();
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("4101010013"), QString(), QStringLiteral("4101010013")}));

    // A line that cannot be converted: the error reaches the user, the memo
    // keeps its text and the cursor comes back.
    QStringList shown;
    const auto previous =
        TQuillmoorApplication::SetExceptionDisplay([&](const QString& message) { shown.append(message); });
    // The second line has a letter among its digits.
    const QString before = QStringLiteral("9784101010014\n978x101010014");
    form.MemoIsbn->setPlainText(before);
    form.show();
    // The item is clicked in the shown menu, the path a user takes, rather than triggered.
    form.PopupMenuIsbn->show();
    QTest::mouseClick(form.PopupMenuIsbn, Qt::LeftButton, {},
                      form.PopupMenuIsbn->actionGeometry(form.ActionPopupIsbnChangeIsbn10).center());
    // Nothing is changed on failure, not even the valid first line.
    EXPECT_EQ(form.MemoIsbn->toPlainText(), before);
    // The message names the line by its number and its text.
    EXPECT_EQ(shown, QStringList({QStringLiteral("2行目「978x101010014」はISBNに変換できません。")}));
    // No override cursor is left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    TQuillmoorApplication::SetExceptionDisplay(previous);
}

TEST_F(FormMainMemo, ClearEmptiesTheMemoAndF1OpensTheContents)
{
    SetLines({QStringLiteral("4101010013")});
    form.show();
    QTest::mouseClick(form.ButtonIsbnClear, Qt::LeftButton);
    EXPECT_TRUE(form.MemoIsbn->toPlainText().isEmpty());

    form.activateWindow();
    // The window is made active before F1 is sent, so the key is handled as a window shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.MemoIsbn->setFocus();
    QTest::keyClick(form.MemoIsbn, Qt::Key_F1);
    ASSERT_NE(THelpWindow::Instance(), nullptr);
    EXPECT_TRUE(THelpWindow::Instance()->isVisible());
    // The help window opens on its index page from the resources.
    EXPECT_EQ(THelpWindow::Instance()->CurrentPage().toString(), QStringLiteral("qrc:/help/index.html"));
    // The help window is a single shared instance; deleting it keeps it out of later tests.
    delete THelpWindow::Instance();
}

TEST_F(FormMainMemo, CommandsStartEnabledWithTheirCaptionsAndHints)
{
    // Only the form's direct child actions are checked; the streamed text names any action that
    // fails.
    for (QAction* action : form.findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("図書館蔵書検索ソフト Quillmoor"));
    EXPECT_EQ(form.ButtonIsbnFind->text(), QStringLiteral("検索開始"));
    EXPECT_EQ(form.ButtonIsbnFind->toolTip(), QStringLiteral("検索を開始する"));
    EXPECT_EQ(form.ButtonIsbnFind->statusTip(), QStringLiteral("検索を開始する"));
    // Each action carries its category as a dynamic property.
    EXPECT_EQ(form.ActionFileSaveToCsv->property("category").toString(), QStringLiteral("ファイル"));
    const QStringList isbnPopup = [&] {
        QStringList texts;
        for (QAction* action : form.PopupMenuIsbn->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }();
    EXPECT_EQ(isbnPopup, QStringList({QStringLiteral("元に戻す(&U)"), QStringLiteral("-"), QStringLiteral("切り取り(&I)"),
                                      QStringLiteral("コピー(&C)"), QStringLiteral("貼り付け(&P)"),
                                      QStringLiteral("ISBNを抜き出して貼り付け"), QStringLiteral("削除(&D)"), QStringLiteral("-"), QStringLiteral("すべて選択(&A)"),
                                      QStringLiteral("-"), QStringLiteral("重複削除(&X)"),
                                      QStringLiteral("ISBN10に変換する")}));
}

TEST_F(FormMainMemo, PastingWithoutTextOnTheClipboardChangesNothing)
{
    SetLines({QStringLiteral("9784101010014")});
    form.show();
    form.MemoIsbn->setFocus();
    // An empty clipboard, as on a fresh X server, and one with data but no text.
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    QApplication::clipboard()->clear(QClipboard::Selection);
    QTest::keyClick(form.MemoIsbn, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(form.MemoIsbn, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(form.MemoIsbn->viewport(), Qt::MiddleButton);
    // setMimeData hands ownership to the clipboard, so this object is never deleted here.
    auto* image = new QMimeData();
    // Data in a non-text format only.
    image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QApplication::clipboard()->setMimeData(image);
    QTest::keyClick(form.MemoIsbn, Qt::Key_V, Qt::ControlModifier);
    form.ActionPopupIsbnPaste->trigger();
    // None of the five pastes changed the memo.
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("9784101010014")}));
}

TEST_F(FormMainMemo, TabAndShiftTabLeaveTheMemoWithoutTypingATab)
{
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    SetLines({QStringLiteral("4101010137")});
    form.MemoIsbn->setFocus();
    ASSERT_TRUE(form.MemoIsbn->hasFocus());

    // Tab moves focus to the find button instead of typing a tab character.
    QTest::keyClick(form.MemoIsbn, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.ButtonIsbnFind);
    form.MemoIsbn->setFocus();
    QTest::keyClick(form.MemoIsbn, Qt::Key_Backtab, Qt::ShiftModifier);
    // Back round the window to the results.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.GridBooks));
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("4101010137")});
}
