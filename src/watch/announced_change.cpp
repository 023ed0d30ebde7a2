/*
 * Turns announced changes into text: one tab-separated line per change for scripts, and desktop
 * notice texts, either one per change or a single grouped notice.
 */
#include "watch/announced_change.h"

#include <QStringList>

namespace {

// Works on its own copy of the text; without it a title holding a tab or line break would shift or
// split the columns of ChangeLine.
QString Field(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

QString BookName(const TAnnouncedChange& change) { return change.title.isEmpty() ? change.isbn : change.title; }

QString WhereAndWhat(const TAnnouncedChange& change)
{
    return QStringLiteral("%1: %2").arg(change.library, change.after);
}

} // namespace

QString ChangeLine(const TAnnouncedChange& change)
{
    return QStringList{Field(change.seen.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                       Field(change.library), Field(change.before + QStringLiteral("→") + change.after),
                       Field(change.isbn), Field(change.title), Field(change.address)}
        .join(u'\t');
}

std::vector<TNoticeText> NoticesFor(const std::vector<TAnnouncedChange>& changes)
{
    std::vector<TNoticeText> notices;
    if (changes.size() <= kMaxSeparateNotices) {
        for (const TAnnouncedChange& change : changes)
            notices.push_back({BookName(change), WhereAndWhat(change)});
        return notices;
    }
    QStringList lines;
    for (const TAnnouncedChange& change : changes) {
        // With 5 changes the first three become lines, then the fourth finds the list full and
        // adds "ほか 2 件" in place of the remaining two.
        if (lines.size() == qsizetype(kMaxSeparateNotices)) {
            lines.append(QStringLiteral("ほか %1 件").arg(changes.size() - kMaxSeparateNotices));
            break;
        }
        lines.append(QStringLiteral("%1 — %2").arg(BookName(change), WhereAndWhat(change)));
    }
    notices.push_back({QStringLiteral("見張りリストの %1 件が変わりました").arg(changes.size()), lines.join(u'\n')});
    return notices;
}
