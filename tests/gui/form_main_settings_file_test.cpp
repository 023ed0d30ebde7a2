/*
 * Checks how the main window handles a settings path it cannot use. A file that is not settings is
 * reported once through the application's exception display, and its bytes are left as they were.
 * A folder given as the path makes the constructor throw, and the error's user message names the
 * folder. ShownErrors puts a collecting display in place for its lifetime and restores the
 * previous one when destroyed, so it must outlive the window it watches.
 */
#include "gui/form_main.h"
#include "gui/quillmoor_application.h"
#include "gui/user_message.h"
#include "util/error.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Records what reaches the user's error display for the life of the object.
class ShownErrors final
{
public:
    ShownErrors()
        : previous_(TQuillmoorApplication::SetExceptionDisplay([this](const QString& text) { messages.append(text); }))
    {
    }
    ~ShownErrors() { TQuillmoorApplication::SetExceptionDisplay(previous_); }
    ShownErrors(const ShownErrors&) = delete;
    ShownErrors& operator=(const ShownErrors&) = delete;

    QStringList messages;

private:
    // The display that was in place before construction, put back by the destructor so later tests
    // see the usual display.
    TQuillmoorApplication::ExceptionDisplay previous_;
};

} // namespace

TEST(FormMainSettingsFile, AFileThatIsNoSettingsIsReportedAndNeverWritten)
{
    TempFolder folder;
    const QString list = folder.file(QStringLiteral("isbn.txt"));
    const QByteArray isbns("978-4-10-101013-7\n4-00-310101-4\n");
    folder.write(QStringLiteral("isbn.txt"), isbns);
    ShownErrors shown;
    {
        TFormMain form(list);
        ASSERT_EQ(shown.messages.size(), 1);
        EXPECT_TRUE(shown.messages[0].startsWith(QStringLiteral("「%1」は設定ファイルではありません").arg(list)))
            << shown.messages[0].toStdString();
        // The window works on defaults; what changes is not kept.
        EXPECT_EQ(form.Config().GetProxyServer(), QStringLiteral("127.0.0.1"));
        // This change is made after the report, and destroying the window at the closing brace
        // must not write it into the file.
        form.Config().SetAwsKeyID(QStringLiteral("AKIAEXAMPLE"));
    }
    // Destroying the window adds no second report.
    EXPECT_EQ(shown.messages.size(), 1);
    EXPECT_EQ(folder.read(QStringLiteral("isbn.txt")), isbns);
}

TEST(FormMainSettingsFile, ASettingsFileThatCannotBeOpenedIsToldInJapanese)
{
    TempFolder folder;
    const QString notAFile = folder.path();
    try {
        TFormMain form(notAFile);
        ADD_FAILURE() << "a folder was read as settings";
    } catch (const QuillmoorError& error) {
        EXPECT_EQ(UserMessageOf(error), QStringLiteral("ファイル「%1」を開けません。フォルダです。").arg(notAFile));
    }
}
