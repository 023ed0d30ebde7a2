// The answers the real services sent, as recorded by others and copied here
// byte for byte (tests/recorded/README.md): what our readers must get right.
#include "book_facts_printer.h"
#include "bookdata/ndl_answer.h"
#include "bookdata/ndl_sru_answer.h"
#include "bookdata/openbd_answer.h"
#include "results/cover_credit.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Reads a recorded file from the directory given by QUILLMOOR_RECORDED_ANSWERS. A failed open is a
// non-fatal expectation, so the test goes on with empty bytes.
QByteArray Recorded(const char* name)
{
    QFile file(QStringLiteral(QUILLMOOR_RECORDED_ANSWERS "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The recorded SRU bytes are decoded as UTF-8 before parsing.
TNdlSruAnswer RecordedSru(const char* name)
{
    return ParseNdlSruAnswer(QString::fromUtf8(Recorded(name)));
}

// The one record of a recorded answer that found one.
TNdlSruRecord OnlyRecord(const char* name)
{
    const TNdlSruAnswer answer = RecordedSru(name);
    EXPECT_EQ(answer.kind, TNdlSruAnswer::TKind::Records) << name;
    EXPECT_EQ(answer.numberOfRecords, 1) << name;
    EXPECT_EQ(answer.records.size(), 1u) << name;
    // With no record it returns an empty one, so the caller's checks fail instead of reading past
    // the end.
    return answer.records.empty() ? TNdlSruRecord() : answer.records.front();
}

} // namespace

TEST(RecordedNdlSru, TheVolumeJoinsTheTitleOnceAndTheRecordGivesItsPage)
{
    const TNdlSruRecord record = OnlyRecord("ndl-sru/leaf2025_sru_itemno_R100000002-I000011037191_volume.xml");
    // dcterms:title reads 「地のはてから. 上」; the title proper and the volume stand apart.
    EXPECT_EQ(record.facts.Title, QStringLiteral("地のはてから 上"));
    EXPECT_EQ(record.facts.Amount, QStringLiteral("1600"));
    EXPECT_EQ(record.facts.PublicationDate, QStringLiteral("2010-11"));
    EXPECT_EQ(record.facts.DetailPageUrl, QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000011037191"));
    EXPECT_EQ(record.facts.Volume, QStringLiteral("上"));
    EXPECT_EQ(record.facts.Author, QStringLiteral("乃南アサ 著"));
    EXPECT_EQ(record.facts.Publisher, QStringLiteral("講談社"));
    // The record's ISBN comes back in its 13-digit form.
    EXPECT_EQ(record.isbn13s, QStringList({QStringLiteral("9784062165938")}));
}

TEST(RecordedNdlSru, IsbnSearchesGiveTheirBooksWhateverFormTheRecordWritesTheIsbnIn)
{
    const TNdlSruRecord python = OnlyRecord("ndl-sru/leaf2025_sru_isbn_9784873114422.xml");
    // Both creators; the publisher, not the distributor (発売) after it.
    EXPECT_EQ(python.facts, (TBookFacts{.Title = QStringLiteral("Pythonチュートリアル"), .Amount = QStringLiteral("1500"),
                                        .PublicationDate = QStringLiteral("2010-02"),
                                        .DetailPageUrl = QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000010712584"),
                                        .Author = QStringLiteral("Guido van Rossum 著、鴨澤眞夫 訳"),
                                        .Publisher = QStringLiteral("オライリー・ジャパン"), .Edition = QStringLiteral("第2版")}));
    EXPECT_EQ(python.isbn13s, QStringList({QStringLiteral("9784873114422")}));

    // Asked by ISBN-13, answered by a record that carries the ISBN-10 only.
    const TNdlSruRecord web = OnlyRecord("ndl-sru/leaf2025_sru_isbn_9784798002064.xml");
    // The ISBN-10 the record carries is returned as its ISBN-13, so the matching can use one form.
    EXPECT_EQ(web.isbn13s, QStringList({QStringLiteral("9784798002064")}));
    EXPECT_EQ(web.facts.Title, QStringLiteral("よくわかる最新Webサービス技術の基本と仕組み : 標準Webシステム技術とeコマース基盤技術入門"));
    EXPECT_EQ(web.facts.Amount, QStringLiteral("1800"));
    EXPECT_EQ(web.facts.PublicationDate, QStringLiteral("2001-12"));
    EXPECT_EQ(web.facts.Series, QStringLiteral("図解入門"));
    EXPECT_EQ(web.facts.Author, QStringLiteral("小栗一夫, 早川聖司 共著"));
}

TEST(RecordedNdlSru, EditionRecordsOfBothYearsKeepTheirTitleWithoutTheEdition)
{
    const TNdlSruRecord alice = OnlyRecord("ndl-sru/leaf2025_sru_isbn_9784797350999.xml"); // 新版
    // The edition lives in its own field, and the title stays free of 新版.
    EXPECT_EQ(alice.facts, (TBookFacts{.Title = QStringLiteral("暗号技術入門 : 秘密の国のアリス"), .Amount = QStringLiteral("3000"),
                                       .PublicationDate = QStringLiteral("2008-12"),
                                       .DetailPageUrl = QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000009899346"),
                                       .Author = QStringLiteral("結城浩 著"), .Publisher = QStringLiteral("ソフトバンククリエイティブ"),
                                       .Edition = QStringLiteral("新版")}));
    EXPECT_EQ(alice.isbn13s, QStringList({QStringLiteral("9784797350999")}));

    // 2021: 改訂第2版, the old host, facets and nextRecordPosition 0 (no next page).
    const TNdlSruAnswer answer = RecordedSru("ndl-sru/enju2021_sru_itemno_R100000002-I025107686-00.xml");
    EXPECT_EQ(answer.nextRecordPosition, 0);
    ASSERT_EQ(answer.records.size(), 1u);
    EXPECT_EQ(answer.records[0].facts,
              (TBookFacts{.Title = QStringLiteral("基礎からわかる情報リテラシー : コンピュータ・インターネットと付き合う基礎知識"),
                          .Amount = QStringLiteral("1480"), .PublicationDate = QStringLiteral("2014-02"),
                          .DetailPageUrl = QStringLiteral("http://iss.ndl.go.jp/books/R100000002-I025107686-00"),
                          .Author = QStringLiteral("奥村晴彦 著"), .Publisher = QStringLiteral("技術評論社"),
                          .Edition = QStringLiteral("改訂第2版")}));
    EXPECT_EQ(answer.records[0].isbn13s, QStringList({QStringLiteral("9784774162133")}));
}

TEST(RecordedNdlSru, DiagnosticsTellNoHitFromARefusedQuery)
{
    // A missing ISBN and an invalid JPNO both parse as NoHit with no records, not as Refused.
    for (const char* name : {"ndl-sru/leaf2025_sru_isbn_9780007264551_nohit.xml", "ndl-sru/leaf2025_sru_jpno_invalid_nohit.xml"}) {
        const TNdlSruAnswer noHit = RecordedSru(name);
        EXPECT_EQ(noHit.kind, TNdlSruAnswer::TKind::NoHit) << name;
        EXPECT_TRUE(noHit.records.empty()) << name;
    }
    const TNdlSruAnswer illegal = RecordedSru("ndl-sru/leaf2025_sru_itemno_empty_illegal_query_syntax.xml");
    // Refused answers keep NDL's diagnostic text for both record layouts.
    EXPECT_EQ(illegal.kind, TNdlSruAnswer::TKind::Refused);
    EXPECT_EQ(illegal.diagnostic, QStringLiteral("illegal query syntax"));
    const TNdlSruAnswer older = RecordedSru("ndl-sru/enju2021_sru_itemno_empty_error.xml");
    EXPECT_EQ(older.kind, TNdlSruAnswer::TKind::Refused);
    EXPECT_EQ(older.diagnostic, QStringLiteral("search term(s) is requested in 'itemno='"));
}

TEST(RecordedNdlOpenSearch, TheItemOfTheIsbnAskedIsReadWithItsLinkAndIssuedDate)
{
    const QString xml = QString::fromUtf8(Recorded("ndl-sru/leaf2025_opensearch_any_978-4-04-874013-5.xml"));
    // The parser is given the ISBN that was asked. The record is written with hyphens and as an
    // ISBN-13, and it still matches 404874013X.
    const std::optional<TBookFacts> found = ParseNdlAnswer(xml, QStringLiteral("404874013X"));
    ASSERT_TRUE(found.has_value());
    // The publisher, not the distributor after it.
    EXPECT_EQ(*found, (TBookFacts{.Title = QStringLiteral("天地明察"), .Amount = QStringLiteral("1800"),
                                  .PublicationDate = QStringLiteral("2009-11"),
                                  .DetailPageUrl = QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000010636015"),
                                  .Author = QStringLiteral("冲方, 丁, 1977-"), .Publisher = QStringLiteral("角川書店")}));
    // Its other identifiers (NDLBibID, JPNO) are no ISBN of another book.
    EXPECT_FALSE(ParseNdlAnswer(xml, QStringLiteral("4003101014")).has_value());
}

TEST(RecordedOpenBd, PricesDatesAndTitlesOfThreeBooksOneWithoutAPrice)
{
    // Takes the raw JSON and the ISBNs asked, and returns one optional per asked ISBN in the same
    // order.
    const auto facts = ParseOpenBdAnswer(Recorded("openbd/seihmd_books_4798142417_4873117526_4798031801.json"),
                                         {QStringLiteral("4798142417"), QStringLiteral("4873117526"), QStringLiteral("4798031801")});
    ASSERT_EQ(facts.size(), 3u);
    ASSERT_TRUE(facts[0] && facts[1] && facts[2]);
    // The summary's author, publisher, series and cover (an empty one is none).
    EXPECT_EQ(*facts[0], (TBookFacts{.Title = QStringLiteral("スターティングGo言語"), .Amount = QStringLiteral("2980"),
                                     .PublicationDate = QStringLiteral("2016-04-14"), .DetailPageUrl = QString(),
                                     .Author = QStringLiteral("松尾愛賀／著"), .Publisher = QStringLiteral("翔泳社"),
                                     .Series = QStringLiteral("CodeZine BOOKS"),
                                     .CoverUrl = QStringLiteral("https://cover.openbd.jp/9784798142418.jpg"),
                                     .CoverSource = kCoverFromOpenBd}));
    // The second book has an empty cover in the summary, so both CoverUrl and CoverSource stay
    // empty.
    EXPECT_EQ(*facts[1], (TBookFacts{.Title = QStringLiteral("Go言語によるWebアプリケーション開発"), .Amount = QStringLiteral("3200"),
                                     .PublicationDate = QStringLiteral("2016-01-21"), .DetailPageUrl = QString(),
                                     .Author = QStringLiteral("MatRyer／著 鵜飼文敏／監修 牧野聡／翻訳"),
                                     .Publisher = QStringLiteral("オライリー・ジャパン")}));
    // No price leaves Amount empty while the other fields still fill. DetailPageUrl stays empty
    // for every openBD book.
    EXPECT_EQ(*facts[2], (TBookFacts{.Title = QStringLiteral("Go言語プログラミング入門 : on Google App Engine"), .Amount = QString(),
                                     .PublicationDate = QStringLiteral("2011-12"), .DetailPageUrl = QString(),
                                     .Author = QStringLiteral("横山隆司／著"), .Publisher = QStringLiteral("秀和システム"),
                                     .CoverUrl = QStringLiteral("https://cover.openbd.jp/9784798031804.jpg"),
                                     .CoverSource = kCoverFromOpenBd}));
}
