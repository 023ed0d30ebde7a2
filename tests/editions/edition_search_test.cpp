/*
 * Tests how other editions of a book are found. WorkKey reduces titles, volumes and creator
 * statements so that different sources' spellings of one work compare equal. OtherEditions filters
 * and orders candidate records. FindOtherEditions queries a fake NDL search server over real HTTP
 * and reads its answers. The fake server records each request, so the tests check both the
 * editions returned and exactly what was asked: title and creator terms, record count, media type,
 * and a second ISBN query for the publisher's related books.
 */
#include "editions/edition_search.h"
#include "editions/work_key.h"
#include "libraries/http_client.h"
#include "support/fake_ndl.h"

#include <gtest/gtest.h>

namespace {

// Sets only these four fields; every other field of the facts keeps its default.
TBookFacts Facts(const QString& title, const QString& author, const QString& date, const QString& volume = {})
{
    TBookFacts facts;
    facts.Title = title;
    facts.Author = author;
    facts.PublicationDate = date;
    facts.Volume = volume;
    return facts;
}

// One record with a single ISBN-13; the outer braces fill the record's ISBN list first and its
// facts second.
TNdlSruRecord Record(const QString& isbn13, const TBookFacts& facts) { return {{isbn13}, facts}; }

// Keeps the order of the result, so tests can check the newest-first ordering.
QStringList Isbns(const std::vector<TEdition>& editions)
{
    QStringList isbns;
    for (const TEdition& edition : editions)
        isbns.append(edition.isbn13);
    return isbns;
}

} // namespace

TEST(WorkKey, TheFormsSourcesWriteOfOneWorkMeetAndItsVolumesStayApart)
{
    using namespace WorkKey;
    // Each variant below must reduce to this key: a series in parentheses, the katakana spelling,
    // edition words and a subtitle after a colon are all dropped.
    const QString kokoro = ComparedTitle(QStringLiteral("こころ"), {});
    EXPECT_EQ(ComparedTitle(QStringLiteral("こころ (新潮文庫)"), {}), kokoro);
    EXPECT_EQ(ComparedTitle(QStringLiteral("ココロ　新装版"), {}), kokoro);
    EXPECT_EQ(ComparedTitle(QStringLiteral("こころ 改訂第2版"), {}), kokoro);
    EXPECT_EQ(ComparedTitle(QStringLiteral("こころ : 付・漱石年譜"), {}), kokoro);
    // A word of the title is no edition word because it ends like one.
    EXPECT_NE(ComparedTitle(QStringLiteral("新版"), {}), ComparedTitle(QString(), {}));
    // The volume after a period in the title and the volume after a space followed by a series
    // give one key, whether the volume field says 上 or 上巻.
    EXPECT_EQ(ComparedTitle(QStringLiteral("地のはてから. 上"), QStringLiteral("上")),
              ComparedTitle(QStringLiteral("地のはてから 上 (講談社文庫)"), QStringLiteral("上巻")));
    EXPECT_EQ(ComparedVolume(QStringLiteral("上巻")), ComparedVolume(QStringLiteral("上")));
    // Full-width digits and the 第…巻 wrapper reduce to the plain number.
    EXPECT_EQ(ComparedVolume(QStringLiteral("第１巻")), ComparedVolume(QStringLiteral("1")));
    EXPECT_NE(ComparedVolume(QStringLiteral("上")), ComparedVolume(QStringLiteral("下")));
    // 「日本史B」 is a title, not 「日本史」 in volume B.
    EXPECT_EQ(SearchTitle(QStringLiteral("日本史B"), QStringLiteral("B")), QStringLiteral("日本史B"));

    // NDL's statement and authority forms, openBD's and a bookseller's.
    EXPECT_TRUE(ShareCreator(QStringLiteral("夏目漱石 著"), QStringLiteral("夏目, 漱石, 1867-1916")));
    // Role words and the separators between them don't matter; the names alone are compared.
    EXPECT_TRUE(ShareCreator(QStringLiteral("夏目漱石／著"), QStringLiteral("夏目 漱石")));
    // One shared contributor is enough, here the translator, who comes third in one statement and
    // alone in the other.
    EXPECT_TRUE(ShareCreator(QStringLiteral("MatRyer／著 鵜飼文敏／監修 牧野聡／翻訳"), QStringLiteral("牧野聡 訳")));
    EXPECT_FALSE(ShareCreator(QStringLiteral("夏目漱石 著"), QStringLiteral("森鴎外 著")));
    // Two empty creators never count as shared.
    EXPECT_FALSE(ShareCreator(QString(), QString()));
    // The search term is the first named creator only, with its role word stripped.
    EXPECT_EQ(SearchCreator(QStringLiteral("MatRyer／著 鵜飼文敏／監修")), QStringLiteral("MatRyer"));
    EXPECT_EQ(SearchCreator(QStringLiteral("乃南アサ 著")), QStringLiteral("乃南アサ"));
}

TEST(OtherEditions, OnlyTheSameWorkInTheSameVolumeUnderAnotherIsbnNewestFirstAndAtMostFive)
{
    const TBookFacts book = Facts(QStringLiteral("天地明察 上"), QStringLiteral("冲方丁 著"), QStringLiteral("2009-11"),
                                  QStringLiteral("上"));
    const QString own = QStringLiteral("9784048739351");
    std::vector<TNdlSruRecord> records = {
        {{own, QStringLiteral("9784048739352")}, book},
        Record(QStringLiteral("9784041003183"),
               Facts(QStringLiteral("天地明察. 上"), QStringLiteral("冲方, 丁, 1977-"), QStringLiteral("2012-05"),
                     QStringLiteral("上"))),
        Record(QStringLiteral("9784041003190"),
               Facts(QStringLiteral("天地明察. 下"), QStringLiteral("冲方丁 著"), QStringLiteral("2012-05"),
                     QStringLiteral("下"))),
        Record(QStringLiteral("9784000000001"),
               Facts(QStringLiteral("天地明察 上"), QStringLiteral("別人 著"), QStringLiteral("2015"), QStringLiteral("上"))),
        // The same edition twice, and a record without an ISBN.
        Record(QStringLiteral("9784041003183"),
               Facts(QStringLiteral("天地明察 上"), QStringLiteral("冲方丁 著"), QStringLiteral("2012"), QStringLiteral("上"))),
        {{}, Facts(QStringLiteral("天地明察 上"), QStringLiteral("冲方丁 著"), QStringLiteral("2019"), QStringLiteral("上"))},
    };
    // Only the second record survives. The first carries the book's own ISBN, the third is volume
    // 下, the fourth has another author, the fifth repeats an ISBN already taken, and the last has
    // no ISBN.
    EXPECT_EQ(Isbns(OtherEditions(book, own, records)), QStringList{QStringLiteral("9784041003183")});

    // Six more 上 editions dated 2013 to 2018 with distinct ISBNs. Together with the 2012 one there
    // are seven candidates, so the cap has to drop some. 新装版 is an edition word, so these still
    // match the work.
    for (int year = 2013; year <= 2018; ++year) {
        records.push_back(Record(QStringLiteral("978404100%1").arg(year),
                                 Facts(QStringLiteral("天地明察 新装版"), QStringLiteral("冲方丁 著"),
                                       QString::number(year), QStringLiteral("上"))));
    }
    const std::vector<TEdition> editions = OtherEditions(book, own, records);
    ASSERT_EQ(editions.size(), std::size_t(kMaxOtherEditions));
    // Newest first: 2018, 2017, 2016, 2015 and 2014 are kept, and 2013 and 2012 fall past the cap
    // of five.
    EXPECT_EQ(editions.front().facts.PublicationDate, QStringLiteral("2018"));
    EXPECT_EQ(editions.back().facts.PublicationDate, QStringLiteral("2014"));
}

TEST(OtherEditions, NdlIsAskedOnceByTitleAndCreatorAndItsAnswersRead)
{
    FakeNdl ndl;
    FakeNdlBook tankobon{QStringLiteral("9784103534228"), QStringLiteral("地のはてから"), QStringLiteral("1,900円"),
                         QStringLiteral("2010.11"), QStringLiteral("2010"), QStringLiteral("上")};
    tankobon.creator = QStringLiteral("乃南アサ 著");
    // The bunko copies every field of the hardback and changes only ISBN, issue date, series and
    // edition, so it is the same work in the same volume.
    FakeNdlBook bunko = tankobon;
    bunko.isbn = QStringLiteral("9784062775281");
    bunko.issued = QStringLiteral("2013.6");
    bunko.series = QStringLiteral("講談社文庫");
    bunko.edition = QStringLiteral("文庫版");
    // The same bunko in volume 下, which must be left out.
    FakeNdlBook second = bunko;
    second.isbn = QStringLiteral("9784062775298");
    second.volume = QStringLiteral("下");
    ndl.AddBooks({tankobon, bunko, second});

    THttpClient client;
    // Each fetch is a real HTTP GET to the fake server, decoded as UTF-8.
    const TNdlFetch fetch = [&](const QString& url) { return QString::fromUtf8(client.Get(url)); };
    const TBookFacts book = Facts(QStringLiteral("地のはてから 上"), QStringLiteral("乃南アサ／著"),
                                  QStringLiteral("2010-11"), QStringLiteral("上"));
    // Only the bunko is expected: the hardback carries the book's own ISBN, and the other bunko is
    // a different volume.
    const TEditionOutcome outcome = FindOtherEditions(book, tankobon.isbn, ndl.baseUrl(), fetch);
    EXPECT_FALSE(outcome.refused);
    ASSERT_EQ(Isbns(outcome.editions), QStringList{bunko.isbn});
    EXPECT_EQ(outcome.editions.front().facts.Series, QStringLiteral("講談社文庫"));
    EXPECT_EQ(outcome.editions.front().facts.Edition, QStringLiteral("文庫版"));
    const QList<FakeNdlRequest> requests = ndl.Requests();
    ASSERT_EQ(requests.size(), 1);
    // The query sends the title without its volume and the creator without its role word.
    EXPECT_EQ(requests.front().title, QStringLiteral("地のはてから"));
    EXPECT_EQ(requests.front().creator, QStringLiteral("乃南アサ"));
    EXPECT_EQ(requests.front().maximumRecords, kEditionSearchRecords);
    EXPECT_TRUE(requests.front().query.contains(QStringLiteral("mediatype=\"books\"")));

    // Nothing found is no editions; a refused query is not knowing.
    EXPECT_TRUE(FindOtherEditions(Facts(QStringLiteral("無い本"), QStringLiteral("誰か"), {}), {}, ndl.baseUrl(), fetch)
                    .editions.empty());
    // From here the server answers with an HTML page instead of records. FindOtherEditions must
    // report this as refused, not as zero editions.
    ndl.ServeBody("<html>busy</html>");
    EXPECT_TRUE(FindOtherEditions(book, tankobon.isbn, ndl.baseUrl(), fetch).refused);
    // Without a creator there is nothing to search by, and nothing is asked.
    const qsizetype asked = ndl.Requests().size();
    EXPECT_TRUE(FindOtherEditions(Facts(QStringLiteral("こころ"), {}, {}), {}, ndl.baseUrl(), fetch).editions.empty());
    EXPECT_EQ(ndl.Requests().size(), asked);
}

TEST(OtherEditions, TitlesNdlWouldReadAsOperatorsOrQuotesStayOneTerm)
{
    // The quote marks and the word "and" are dropped and the comma becomes a space, so each index
    // gets exactly one quoted term.
    const QString query = EditionQuery(Facts(QStringLiteral("Pride and Prejudice \"annotated\""),
                                              QStringLiteral("Austen, Jane"), {}));
    EXPECT_EQ(query, QStringLiteral("title=\"Pride Prejudice annotated\" AND creator=\"Austen Jane\" AND "
                                    "mediatype=\"books\" AND dpid=\"iss-ndl-opac\""));
}

TEST(OtherEditions, ThePublishersRelatedBooksCountWhenNdlShowsTheSameWork)
{
    FakeNdl ndl;
    const FakeNdlBook hardcover{QStringLiteral("9784000000019"), QStringLiteral("こころ"), {}, {}, QStringLiteral("1998")};
    FakeNdlBook katakana = hardcover;
    katakana.isbn = QStringLiteral("9784101010137");
    katakana.title = QStringLiteral("ココロ");
    katakana.date = QStringLiteral("2004");
    FakeNdlBook otherWork = hardcover;
    otherWork.isbn = QStringLiteral("9784101010014");
    otherWork.title = QStringLiteral("坊っちゃん");
    ndl.AddBooks({hardcover, katakana, otherWork});

    THttpClient client;
    const TNdlFetch fetch = [&](const QString& url) { return QString::fromUtf8(client.Get(url)); };
    // The related ISBNs name the katakana edition of the same title and a book of another work;
    // only the first is expected to be accepted.
    TBookFacts book = Facts(QStringLiteral("こころ"), QStringLiteral("夏目漱石／著"), QStringLiteral("1998"));
    book.RelatedIsbns = {katakana.isbn, otherWork.isbn};
    const TEditionOutcome outcome = FindOtherEditions(book, hardcover.isbn, ndl.baseUrl(), fetch);
    EXPECT_EQ(Isbns(outcome.editions), QStringList{katakana.isbn});
    // The second request is the ISBN lookup of the related books, sent with exactly the list the
    // facts carry.
    ASSERT_EQ(ndl.Requests().size(), 2);
    EXPECT_EQ(ndl.Requests().back().isbns, book.RelatedIsbns);
}
