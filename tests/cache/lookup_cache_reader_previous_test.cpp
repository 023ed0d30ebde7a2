/*
 * Checks that a stored holding carries the library's earlier status as Previous. Each put is
 * flushed and then read by a new TLookupCacheReader through LastHoldings. Previous is filled only
 * when the new status differs from the one stored before.
 */
#include "cache/lookup_cache.h"
#include "cache/lookup_cache_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

TEST(LookupCachePrevious, ARowKeepsWhatTheLibrarySaidBeforeAndTellsItOnlyWhenItDiffers)
{
    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("lookups.sqlite"));
    const TLookupCache::TLibraryKey mitaka{QStringLiteral("三鷹市立図書館"), Freshness::TVia::Calil,
                                           QStringLiteral("https://api.calil.jp")};
    const auto answer = [](const char* status) {
        TLibraryAnswer found = TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/1"));
        found.Status = QString::fromUtf8(status);
        return found;
    };
    TLookupCache cache(path);
    const auto put = [&](const TLibraryAnswer& given) {
        cache.PutHolding(mitaka, QStringLiteral("4101010137"), given);
        cache.Flush();
        return TLookupCacheReader(path, [] { return QDateTime::currentDateTimeUtc(); })
            .LastHoldings(mitaka, {QStringLiteral("4101010137")})
            .value(QStringLiteral("4101010137"))
            .answer.Previous;
    };
    EXPECT_EQ(put(TLibraryAnswer()), QString());
    // The earlier not-held answer is reported as 蔵書なし.
    EXPECT_EQ(put(answer("貸出中")), QStringLiteral("蔵書なし"));
    EXPECT_EQ(put(answer("貸出可")), QStringLiteral("貸出中"));
    // The same status twice leaves Previous empty.
    EXPECT_EQ(put(answer("貸出可")), QString());
    // After an unchanged status, the writer's own FreshHoldings reports no Previous either.
    EXPECT_EQ(cache.FreshHoldings(mitaka, {QStringLiteral("4101010137")}).value(QStringLiteral("4101010137")).answer.Previous,
              QString());
}
