/*
 * Two file-menu commands on the watch list. The first reads the memo's ISBN column as a reading
 * list and writes those ISBNs as the watch list. The second asks for agreement, then removes the
 * list file. Every outcome is told in a plain message box owned by `owner`.
 */
#include "gui/watch_commands.h"

#include "gui/application_title.h"
#include "gui/plain_message_box.h"
#include "gui/user_message.h"
#include "lists/reading_list_import.h"
#include "lists/reading_list_refused.h"
#include "watch/watch_list.h"

#include <memory>

void MakeWatchListFromMemo(QWidget* owner, const QString& memoText, const QString& watchListPath)
{
    try {
        // A refusal skips the write below, so the existing list stays as it was.
        const TImportedList list = ImportReadingListText(memoText, QStringLiteral("ISBN欄"));
        WriteWatchList(watchListPath, list.isbns);
        ShowPlainMessage(QMessageBox::Information, owner, ApplicationTitle(),
                         QStringLiteral("%1 冊を見張りリストにしました。\n"
                                        "毎日の見張りは 設定 → 全般設定 の「見張り」で有効にできます。")
                             .arg(list.isbns.size()));
    } catch (const ReadingListRefused&) {
        ShowPlainMessage(QMessageBox::Warning, owner, ApplicationTitle(),
                         QStringLiteral("ISBN欄に見張る本がありません。見張りリストは変わっていません。"));
    } catch (const QuillmoorError& error) {
        // Other errors, from the import or the write, are shown in their user-facing wording.
        ShowPlainMessage(QMessageBox::Warning, owner, ApplicationTitle(), UserMessageOf(error));
    }
}

void StopWatching(QWidget* owner, const QString& watchListPath)
{
    const std::unique_ptr<QMessageBox> box(MakePlainMessageBox(
        QMessageBox::Question, owner, ApplicationTitle(),
        QStringLiteral("見張りリストを削除して、見張りを止めますか？\n"
                       "（毎日の見張りのタイマーは 設定 → 全般設定 の「見張り」で無効にできます）")));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // No is the default, so pressing Enter keeps the list.
    box->setDefaultButton(QMessageBox::No);
    KeepMessageBoxPlain(*box);
    // Any answer but Yes, including closing the box, leaves the file alone.
    if (box->exec() != QMessageBox::Yes)
        return;
    try {
        RemoveWatchList(watchListPath);
    } catch (const QuillmoorError& error) {
        ShowPlainMessage(QMessageBox::Warning, owner, ApplicationTitle(), UserMessageOf(error));
    }
}
