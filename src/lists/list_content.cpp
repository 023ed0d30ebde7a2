#include "lists/list_content.h"

namespace {

// Enough of a file to judge it.
constexpr qsizetype kJudgedLength = 65536;

bool IsStrayControl(char16_t c)
{
    // Tab, line ends, form feed and the escape of ISO-2022-JP are text.
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' && c != 0x1B;
}

} // namespace

bool LooksLikeText(QStringView text)
{
    const QStringView judged = text.first(std::min(text.size(), kJudgedLength));
    qsizetype controls = 0;
    for (const QChar c : judged) {
        if (c.unicode() == 0)
            return false;
        controls += IsStrayControl(c.unicode()) ? 1 : 0;
    }
    // A stray control character or two happen in copied text; not one in a
    // hundred characters.
    return controls * 100 <= judged.size();
}

bool LooksLikeHtml(QStringView text)
{
    static const QStringView kMarks[] = {u"<!doctype html", u"<html", u"<body", u"<a href", u"<div", u"<table",
                                         u"<p>", u"<br", u"<li"};
    const QStringView judged = text.first(std::min(text.size(), kJudgedLength));
    for (const QStringView mark : kMarks) {
        if (judged.contains(mark, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
