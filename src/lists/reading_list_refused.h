#pragma once

#include "util/error.h"

// A reading list that is not read: the reader is told why, and nothing
// changes.
class ReadingListRefused : public QuillmoorError
{
public:
    enum class TReason { TooLarge, NotText, NoIsbn };

    // `origin` names the input in the message: 「ファイル「books.csv」」,
    // 「クリップボードの内容」 ...
    ReadingListRefused(TReason reason, const QString& origin, qsizetype entriesWithoutIsbn = 0);

    TReason reason() const noexcept { return reason_; }

private:
    TReason reason_;
};
