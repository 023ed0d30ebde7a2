// The answers the real services sent, as recorded by others and copied here
// byte for byte (tests/recorded/README.md): what our readers must get right.
#include "bookdata/ndl_answer.h"
#include "bookdata/ndl_sru_answer.h"
#include "bookdata/openbd_answer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray Recorded(const char* name)
{
    QFile file(QStringLiteral(QUILLMOOR_RECORDED_ANSWERS "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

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
    EXPECT_EQ(record.isbn13s, QStringList({QStringLiteral("9784062165938")}));
}

TEST(RecordedNdlSru, IsbnSearchesGiveTheirBooksWhateverFormTheRecordWritesTheIsbnIn)
{
    const TNdlSruRecord python = OnlyRecord("ndl-sru/leaf2025_sru_isbn_9784873114422.xml");
    EXPECT_EQ(python.facts, (TBookFacts{QStringLiteral("Pythonチュートリアル"), QStringLiteral("1500"), QStringLiteral("2010-02"),
                                        QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000010712584")}));
    EXPECT_EQ(python.isbn13s, QStringList({QStringLiteral("9784873114422")}));

    // Asked by ISBN-13, answered by a record that carries the ISBN-10 only.
    const TNdlSruRecord web = OnlyRecord("ndl-sru/leaf2025_sru_isbn_9784798002064.xml");
    EXPECT_EQ(web.isbn13s, QStringList({QStringLiteral("9784798002064")}));
    EXPECT_EQ(web.facts.Title, QStringLiteral("よくわかる最新Webサービス技術の基本と仕組み : 標準Webシステム技術とeコマース基盤技術入門"));
    EXPECT_EQ(web.facts.Amount, QStringLiteral("1800"));
    EXPECT_EQ(web.facts.PublicationDate, QStringLiteral("2001-12"));
}

TEST(RecordedNdlSru, EditionRecordsOfBothYearsKeepTheirTitleWithoutTheEdition)
{
    const TNdlSruRecord alice = OnlyRecord("ndl-sru/leaf2025_sru_isbn_9784797350999.xml"); // 新版
    EXPECT_EQ(alice.facts, (TBookFacts{QStringLiteral("暗号技術入門 : 秘密の国のアリス"), QStringLiteral("3000"), QStringLiteral("2008-12"),
                                       QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000009899346")}));
    EXPECT_EQ(alice.isbn13s, QStringList({QStringLiteral("9784797350999")}));

    // 2021: 改訂第2版, the old host, facets and nextRecordPosition 0 (no next page).
    const TNdlSruAnswer answer = RecordedSru("ndl-sru/enju2021_sru_itemno_R100000002-I025107686-00.xml");
    EXPECT_EQ(answer.nextRecordPosition, 0);
    ASSERT_EQ(answer.records.size(), 1u);
    EXPECT_EQ(answer.records[0].facts,
              (TBookFacts{QStringLiteral("基礎からわかる情報リテラシー : コンピュータ・インターネットと付き合う基礎知識"), QStringLiteral("1480"),
                          QStringLiteral("2014-02"), QStringLiteral("http://iss.ndl.go.jp/books/R100000002-I025107686-00")}));
    EXPECT_EQ(answer.records[0].isbn13s, QStringList({QStringLiteral("9784774162133")}));
}

TEST(RecordedNdlSru, DiagnosticsTellNoHitFromARefusedQuery)
{
    for (const char* name : {"ndl-sru/leaf2025_sru_isbn_9780007264551_nohit.xml", "ndl-sru/leaf2025_sru_jpno_invalid_nohit.xml"}) {
        const TNdlSruAnswer noHit = RecordedSru(name);
        EXPECT_EQ(noHit.kind, TNdlSruAnswer::TKind::NoHit) << name;
        EXPECT_TRUE(noHit.records.empty()) << name;
    }
    const TNdlSruAnswer illegal = RecordedSru("ndl-sru/leaf2025_sru_itemno_empty_illegal_query_syntax.xml");
    EXPECT_EQ(illegal.kind, TNdlSruAnswer::TKind::Refused);
    EXPECT_EQ(illegal.diagnostic, QStringLiteral("illegal query syntax"));
    const TNdlSruAnswer older = RecordedSru("ndl-sru/enju2021_sru_itemno_empty_error.xml");
    EXPECT_EQ(older.kind, TNdlSruAnswer::TKind::Refused);
    EXPECT_EQ(older.diagnostic, QStringLiteral("search term(s) is requested in 'itemno='"));
}

TEST(RecordedNdlOpenSearch, TheItemOfTheIsbnAskedIsReadWithItsLinkAndIssuedDate)
{
    const QString xml = QString::fromUtf8(Recorded("ndl-sru/leaf2025_opensearch_any_978-4-04-874013-5.xml"));
    const std::optional<TBookFacts> found = ParseNdlAnswer(xml, QStringLiteral("404874013X"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (TBookFacts{QStringLiteral("天地明察"), QStringLiteral("1800"), QStringLiteral("2009-11"),
                                  QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000010636015")}));
    // Its other identifiers (NDLBibID, JPNO) are no ISBN of another book.
    EXPECT_FALSE(ParseNdlAnswer(xml, QStringLiteral("4003101014")).has_value());
}

TEST(RecordedOpenBd, PricesDatesAndTitlesOfThreeBooksOneWithoutAPrice)
{
    const auto facts = ParseOpenBdAnswer(Recorded("openbd/seihmd_books_4798142417_4873117526_4798031801.json"),
                                         {QStringLiteral("4798142417"), QStringLiteral("4873117526"), QStringLiteral("4798031801")});
    ASSERT_EQ(facts.size(), 3u);
    ASSERT_TRUE(facts[0] && facts[1] && facts[2]);
    EXPECT_EQ(*facts[0], (TBookFacts{QStringLiteral("スターティングGo言語"), QStringLiteral("2980"), QStringLiteral("2016-04-14"), QString()}));
    EXPECT_EQ(*facts[1], (TBookFacts{QStringLiteral("Go言語によるWebアプリケーション開発"), QStringLiteral("3200"), QStringLiteral("2016-01-21"), QString()}));
    EXPECT_EQ(*facts[2], (TBookFacts{QStringLiteral("Go言語プログラミング入門 : on Google App Engine"), QString(), QStringLiteral("2011-12"), QString()}));
}
