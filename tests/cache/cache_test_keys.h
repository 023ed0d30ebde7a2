#pragma once

#include "cache/freshness.h"
#include "cache/lookup_cache.h"

#include <QDateTime>

// What the cache's tests remember answers by: a start time on the cache's
// clock, openBD, and 三鷹 asked by its catalogue and through Calil.
inline const QDateTime kStart = QDateTime(QDate(2026, 12, 9), QTime(10, 0), Qt::UTC);
inline const TLookupCache::TSourceKey kOpenBd{QStringLiteral("openBD"), QStringLiteral("https://api.openbd.jp")};
inline const TLookupCache::TLibraryKey kMitaka{QStringLiteral("三鷹市立図書館"), Freshness::TVia::Catalogue,
                                               QStringLiteral("http://www.library.mitaka.tokyo.jp")};
inline const TLookupCache::TLibraryKey kMitakaCalil{QStringLiteral("三鷹市立図書館"), Freshness::TVia::Calil,
                                                    QStringLiteral("https://api.calil.jp")};
