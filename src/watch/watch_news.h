#pragma once

#include "watch/announced_change.h"

#include <QStringList>

#include <vector>

// What the window tells of the changes watch runs announced while it was
// not looking: how many books, and the watch list in the order to show it,
// the changed books first (in the order their changes came), then the rest.
struct TWatchNews
{
    qsizetype books = 0;
    QStringList isbns;
};

TWatchNews NewsOf(const std::vector<TAnnouncedChange>& unseen, const QStringList& watchList);

// 「前回から 3 冊が借りられるようになりました」
QString NewsText(const TWatchNews& news);
