/*
 * Orders the watch list for the window, with unseen changed books first, and counts how many
 * distinct books those changes covered.
 */
#include "watch/watch_news.h"

#include "books/isbn.h"

#include <QSet>

TWatchNews NewsOf(const std::vector<TAnnouncedChange>& unseen, const QStringList& watchList)
{
    TWatchNews news;
    QSet<QString> seen;
    // A book counts only once: one announced at two libraries or in two runs adds 1, not 2.
    const auto add = [&](const QString& isbn) {
        const QString isbn13 = Isbn13Form(isbn);
        if (isbn13.isEmpty() || seen.contains(isbn13))
            return false;
        seen.insert(isbn13);
        news.isbns.append(isbn13);
        return true;
    };
    for (const TAnnouncedChange& change : unseen)
        news.books += add(change.isbn) ? 1 : 0;
    for (const QString& isbn : watchList)
        add(isbn);
    return news;
}

QString NewsText(const TWatchNews& news)
{
    return QStringLiteral("前回から %1 冊が借りられるようになりました").arg(news.books);
}
