#pragma once

#include <QString>

class QWidget;

// ファイル → 「見張りリストにする」: the books of the memo, read as any
// reading list is, become the watch list; the reader is told how many and
// where the daily watch is switched on. A memo without a book changes
// nothing. The boxes belong to `owner`.
void MakeWatchListFromMemo(QWidget* owner, const QString& memoText, const QString& watchListPath);

// ファイル → 「見張りを止める」: after the reader agrees, the list is removed.
void StopWatching(QWidget* owner, const QString& watchListPath);
