/*
 * Checks how the lookup cache keeps edition lists. TLookupCache stores the editions found for an
 * asked ISBN under a source address, and TLookupCacheReader reads back the fresh ones.
 * CachePruning::RemoveExpired deletes rows only a month after freshness ends. EditionGroupFromText
 * parses tab-separated edition lines and drops those that do not parse.
 */
#include "cache/cache_pruning.h"
#include "cache/edition_group_text.h"
#include "cache/lookup_cache.h"
#include "cache/lookup_cache_reader.h"
#include "support/temp_folder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Builds an edition with a fixed series, so only the ISBN, title and date vary.
TEdition Edition(const char* isbn13, const char* title, const char* date)
{
    TEdition edition;
    edition.isbn13 = QString::fromLatin1(isbn13);
    edition.facts.Title = QString::fromUtf8(title);
    edition.facts.Series = QStringLiteral("新潮文庫");
    edition.facts.PublicationDate = QString::fromLatin1(date);
    return edition;
}

} // namespace

TEST(EditionGroups, KeptAMonthNoneIsAnAnswerTooAndPrunedAMonthLater)
{
    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("lookups.sqlite"));
    const QString ndl = QStringLiteral("https://ndlsearch.ndl.go.jp");
    // The clock starts at the real time and moves only when now is reassigned.
    QDateTime now = QDateTime::currentDateTimeUtc();
    TLookupCache cache(path, [&] { return now; });
    // A title with a tab in it stays one field.
    const std::vector<TEdition> kokoro{Edition("9784101010137", "こころ\t改版", "2004"),
                                       Edition("9784003101018", "こころ", "1989-05")};
    cache.PutEditions(ndl, QStringLiteral("9784000000019"), kokoro);
    // An empty list is stored too and comes back as a present key with no editions. The third
    // ISBN, never stored, is absent instead.
    cache.PutEditions(ndl, QStringLiteral("9784000000026"), {});
    cache.Flush();
    const QStringList asked{QStringLiteral("9784000000019"), QStringLiteral("9784000000026"), QStringLiteral("9784000000033")};
    TLookupCacheReader reader(path, [&] { return now; });
    QHash<QString, std::vector<TEdition>> fresh = reader.FreshEditions(ndl, asked);
    ASSERT_EQ(fresh.size(), 2);
    ASSERT_EQ(fresh.value(asked[0]).size(), 2u);
    // The tab inside the title comes back as a space, so it cannot split the field.
    EXPECT_EQ(fresh.value(asked[0]).front().facts.Title, QStringLiteral("こころ 改版"));
    EXPECT_EQ(fresh.value(asked[0]).back(), kokoro.back());
    EXPECT_TRUE(fresh.contains(asked[1]) && fresh.value(asked[1]).empty());
    // Another source address finds nothing, since rows are kept per address.
    EXPECT_TRUE(reader.FreshEditions(QStringLiteral("http://127.0.0.1:1"), asked).isEmpty());

    now = now.addDays(31);
    TLookupCacheReader later(path, [&] { return now; });
    // Thirty-one days on, the month of freshness has passed.
    EXPECT_TRUE(later.FreshEditions(ndl, asked).isEmpty());
    {
        // Uses a connection of its own, named so that removeDatabase can drop it once the handle
        // has left scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pruning"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(CachePruning::RemoveExpired(db, now.toSecsSinceEpoch()));
        QSqlQuery count(QStringLiteral("SELECT count(*) FROM editions"), db);
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toInt(), 2); // a month past freshness is not yet
        ASSERT_TRUE(CachePruning::RemoveExpired(db, now.addDays(30).toSecsSinceEpoch()));
        QSqlQuery after(QStringLiteral("SELECT count(*) FROM editions"), db);
        ASSERT_TRUE(after.next());
        EXPECT_EQ(after.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pruning"));

    // A line that is none is left out, never guessed at.
    EXPECT_EQ(EditionGroupFromText(QStringLiteral("9784101010137\tこころ\t\t\t\t\t2004\nnot\tan\tedition\n"
                                                  "9784101010138\tx\t\t\t\t\t\n"))
                  .size(),
              1u);
}
