/*
 * Checks the three book-data parsers: ParseOpenBdAnswer, ParseNdlAnswer and ParseNdlSruAnswer. The
 * openBD answer is a JSON list read by position against the asked ISBNs, giving one optional
 * TBookFacts each. The NDL OpenSearch answer is RSS from which the item of the asked ISBN is
 * taken. The NDL SRU answer gives records with their ISBN-13s and the paging counts. Sample files
 * test real shapes, and hand-built inputs test odd or hostile ones, which must end as unknown
 * values or as JsonError or XmlError, never as facts of the wrong book.
 */
#include "book_facts_printer.h"
#include "bookdata/ndl_answer.h"
#include "bookdata/ndl_sru_answer.h"
#include "bookdata/openbd_answer.h"
#include "util/error.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened fails the test and gives empty bytes, which the parser under test
// then sees.
QByteArray Sample(const char* name)
{
    QFile file(QStringLiteral(QUILLMOOR_BOOKDATA_SAMPLES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The order matters: openBD answers by position, so entry i of the answer belongs to
// kSampleIsbns[i].
const QStringList kSampleIsbns{QStringLiteral("4101010137"), QStringLiteral("4000000020"), QStringLiteral("4003101014")};

} // namespace

TEST(OpenBdAnswer, MapsTheSampleBackByPositionWithNullAsUnknown)
{
    // The answer has one slot per asked ISBN; a null entry in the sample becomes an empty optional
    // for that book.
    const auto facts = ParseOpenBdAnswer(Sample("openbd_get.json"), kSampleIsbns);
    ASSERT_EQ(facts.size(), 3u);
    ASSERT_TRUE(facts[0].has_value());
    EXPECT_EQ(facts[0]->Title, QStringLiteral("こころ"));
    EXPECT_EQ(facts[0]->Amount, QStringLiteral("432"));
    EXPECT_EQ(facts[0]->PublicationDate, QStringLiteral("1952-02-18"));
    EXPECT_FALSE(facts[1].has_value());
    ASSERT_TRUE(facts[2].has_value());
    EXPECT_EQ(facts[2]->Title, QStringLiteral("坊っちゃん"));
    // A record may be present without a price, and that is not the same as the book being unknown.
    EXPECT_FALSE(facts[2]->HasPrice());
    EXPECT_EQ(facts[2]->PublicationDate, QStringLiteral("1989-05"));
}

TEST(OpenBdAnswer, UntrustedShapesGiveUnknownsOrAnErrorNeverWrongRows)
{
    const QStringList two{QStringLiteral("4101010137"), QStringLiteral("4003101014")};
    // Values of the wrong type are unknown; the ONIX title and a bare price
    // object are read where the summary lacks them; foreign prices are not yen.
    const auto odd = ParseOpenBdAnswer(
        R"([{"summary": {"title": 5, "pubdate": ["1999"], "isbn": "9784101010137"},
             "onix": {"DescriptiveDetail": {"TitleDetail": [{"TitleElement": {"TitleText": {"content": "ONIXの書名"}}}]},
                      "ProductSupply": {"SupplyDetail": {"Price": {"PriceAmount": 1200}}}}},
            {"onix": {"ProductSupply": {"SupplyDetail": {"Price": [{"PriceAmount": "15", "CurrencyCode": "USD"},
                                                                   {"PriceAmount": "", "CurrencyCode": "JPY"}]}}},
             "summary": "not an object"}])",
        two);
    ASSERT_EQ(odd.size(), 2u);
    ASSERT_TRUE(odd[0].has_value());
    EXPECT_EQ(odd[0]->Title, QStringLiteral("ONIXの書名"));
    EXPECT_EQ(odd[0]->Amount, QStringLiteral("1200"));
    EXPECT_EQ(odd[0]->PublicationDate, QString());
    ASSERT_TRUE(odd[1].has_value());
    EXPECT_TRUE(odd[1]->IsEmpty());

    // A record of another book at a position is not taken for the one asked.
    const auto swapped = ParseOpenBdAnswer(R"([{"summary": {"isbn": "9784003101018", "title": "坊っちゃん"}}, 3])", two);
    EXPECT_FALSE(swapped[0].has_value());
    EXPECT_FALSE(swapped[1].has_value());

    // Positions mean nothing when the count differs, or when it is no list.
    for (const QByteArray& broken : {QByteArray("[null]"), QByteArray("[null, null, null]"), QByteArray("{}"),
                                     QByteArray("<html>busy</html>"), QByteArray(""), QByteArray(2000, '[')}) {
        EXPECT_THROW(ParseOpenBdAnswer(broken, two), JsonError) << broken.left(40).toStdString();
    }
}

TEST(OpenBdAnswer, RelatedBooksAreTheValidIsbnsThePublisherNamesButTheBookItself)
{
    const QStringList two{QStringLiteral("4101010137"), QStringLiteral("4003101014")};
    // The first list mixes "、" and blanks as separators: its own ISBN written with hyphens and the
    // ISBN-10 with a bad check digit are dropped, the other two are kept. In the second, the
    // ISBN-10 comes back in 13-digit form, and the number and the non-ISBN are dropped.
    const auto facts = ParseOpenBdAnswer(
        R"([{"summary": {"isbn": "9784101010137", "title": "こころ"},
             "hanmoto": {"kanrenshoisbn": "9784101010014、978-4-10-101013-7 4-00-310101-5 9784003101018"}},
            {"summary": {"title": "坊っちゃん"}, "hanmoto": {"kanrenshoisbn": ["4101010137", 7, "B00ABCDEFG"]}}])",
        two);
    ASSERT_TRUE(facts[0].has_value() && facts[1].has_value());
    // Its own ISBN in either form, and one with a wrong check digit, are not related books.
    EXPECT_EQ(facts[0]->RelatedIsbns, QStringList({QStringLiteral("9784101010014"), QStringLiteral("9784003101018")}));
    EXPECT_EQ(facts[1]->RelatedIsbns, QStringList{QStringLiteral("9784101010137")});
}

TEST(NdlAnswer, ReadsTheFirstRecordOfTheSampleAndNothingFromANoHit)
{
    // The asked ISBN is passed so the parser can pick the item of that book.
    const std::optional<TBookFacts> hit = ParseNdlAnswer(QString::fromUtf8(Sample("ndl_opensearch_hit.xml")), QStringLiteral("4003101014"));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Title, QStringLiteral("坊っちゃん"));
    EXPECT_EQ(hit->Amount, QStringLiteral("518"));
    EXPECT_EQ(hit->PublicationDate, QStringLiteral("1989-05")); // dcterms:issued, not the bare year of dc:date
    EXPECT_EQ(hit->DetailPageUrl, QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I000001234567"));

    // An answer with no hits gives no facts rather than an error.
    EXPECT_FALSE(ParseNdlAnswer(QString::fromUtf8(Sample("ndl_opensearch_empty.xml")), QStringLiteral("4003101014")).has_value());
}

TEST(NdlAnswer, HostileOrForeignDocumentsRaiseAndOddItemsGiveWhatTheyHold)
{
    // The internal DTD with entities is refused even though its expansion here would be small.
    const QString entities = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<rss><channel><item><title>&b;</title></item></channel></rss>");
    const QString isbn = QStringLiteral("4003101014");
    EXPECT_THROW(ParseNdlAnswer(entities, isbn), XmlError);
    // Well-formed XML that is not RSS raises, as does an unclosed document on the next line.
    EXPECT_THROW(ParseNdlAnswer(QStringLiteral("<html><body>メンテナンス中</body></html>"), isbn), XmlError);
    EXPECT_THROW(ParseNdlAnswer(QStringLiteral("<rss><channel><item>"), isbn), XmlError);

    // Only web addresses are kept, the date falls back to dc:date, and the
    // RSS title stands in for a missing dc:title.
    const auto odd = ParseNdlAnswer(QStringLiteral(
        "<rss xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xsi=\"x\"><channel><item><title>題</title>"
        "<link>javascript:alert(1)</link><dc:date>2015</dc:date><dcndl:price xmlns:dcndl=\"x\">頒価不明</dcndl:price>"
        "<dc:identifier xsi:type=\"dcndl:ISBN\">978-4-00-310101-8</dc:identifier></item></channel></rss>"),
        isbn);
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->Title, QStringLiteral("題"));
    EXPECT_EQ(odd->PublicationDate, QStringLiteral("2015"));
    EXPECT_EQ(odd->Amount, QString());
    EXPECT_EQ(odd->DetailPageUrl, QString());
}

TEST(NdlAnswer, AnItemOfAnotherIsbnIsSkippedForTheOneAsked)
{
    // The first item is another ISBN, and the second has the asked digits typed as a JPNO, not an
    // ISBN; only the third is the asked book.
    const QString xml = QStringLiteral(
        "<rss xmlns:dc=\"d\" xmlns:xsi=\"x\"><channel>"
        "<item><dc:title>全集 別巻</dc:title><dc:identifier xsi:type=\"dcndl:ISBN\">4-00-310102-2</dc:identifier></item>"
        "<item><dc:title>番号だけ</dc:title><dc:identifier xsi:type=\"dcndl:JPNO\">4003101014</dc:identifier></item>"
        "<item><dc:title>坊っちゃん</dc:title><dc:identifier xsi:type=\"dcndl:ISBN\">978-4-00-310101-8</dc:identifier></item>"
        "</channel></rss>");
    const auto found = ParseNdlAnswer(xml, QStringLiteral("4003101014"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Title, QStringLiteral("坊っちゃん"));
    // No item holds this ISBN, so the result is empty.
    EXPECT_FALSE(ParseNdlAnswer(xml, QStringLiteral("4003101030")).has_value());
}

namespace {

// An SRU answer in recordPacking=xml with these records' RDF.
QString SruAnswer(const QString& count, const QString& next, const QString& records)
{
    // count and next are put in as text, so tests can give values that are not valid numbers.
    return QStringLiteral("<searchRetrieveResponse xmlns=\"http://www.loc.gov/zing/srw/\">"
                          "<numberOfRecords>%1</numberOfRecords><nextRecordPosition>%2</nextRecordPosition>"
                          "<records>%3</records></searchRetrieveResponse>")
        .arg(count, next, records);
}

QString XmlRecord(const QString& resource)
{
    // The RDF root declares the four prefixes the records use, so a record body can be written
    // without them.
    return QStringLiteral("<record><recordPacking>xml</recordPacking><recordData>"
                          "<rdf:RDF xmlns:rdf=\"r\" xmlns:dc=\"d\" xmlns:dcterms=\"t\" xmlns:dcndl=\"n\">%1</rdf:RDF>"
                          "</recordData></record>")
        .arg(resource);
}

} // namespace

TEST(NdlSruAnswer, ReadsRecordsSentAsXmlWithTheirPagingAndEveryIsbnOnce)
{
    // One identifier typed as an ISBN, to be filled in with the value to test.
    const QString isbn = QStringLiteral("<dcterms:identifier rdf:datatype=\"http://ndl.go.jp/dcndl/terms/ISBN\">%1</dcterms:identifier>");
    // The first record has the ten- and thirteen-digit forms of one book and an unreadable one, so
    // isbn13s holds a single entry. It also has a javascript: address, which leaves no page
    // address, a volume added to the title, and a price that gives no amount. The second record
    // has only dcterms:title.
    const TNdlSruAnswer answer = ParseNdlSruAnswer(SruAnswer(
        QStringLiteral("7"), QStringLiteral("3"),
        XmlRecord(QStringLiteral("<dcndl:BibResource rdf:about=\"javascript:alert(1)#material\">%1%2%3"
                                 "<dc:title>天地明察</dc:title><dcndl:volume>下</dcndl:volume>"
                                 "<dcterms:issued>2012</dcterms:issued><dcndl:price>非売品</dcndl:price></dcndl:BibResource>")
                      .arg(isbn.arg(QStringLiteral("4-04-100292-3")), isbn.arg(QStringLiteral("978-4-04-100292-6")),
                           isbn.arg(QStringLiteral("ISBN不明"))))
            + XmlRecord(QStringLiteral("<dcndl:BibResource><dcterms:title>題だけ</dcterms:title></dcndl:BibResource>"))));
    EXPECT_EQ(answer.kind, TNdlSruAnswer::TKind::Records);
    EXPECT_EQ(answer.numberOfRecords, 7);
    EXPECT_EQ(answer.nextRecordPosition, 3);
    ASSERT_EQ(answer.records.size(), 2u);
    EXPECT_EQ(answer.records[0].isbn13s, QStringList({QStringLiteral("9784041002926")}));
    EXPECT_EQ(answer.records[0].facts, (TBookFacts{.Title = QStringLiteral("天地明察 下"), .Amount = QString(),
                                                   .PublicationDate = QStringLiteral("2012"), .DetailPageUrl = QString(),
                                                   .Volume = QStringLiteral("下")}));
    EXPECT_TRUE(answer.records[1].isbn13s.isEmpty());
    EXPECT_EQ(answer.records[1].facts.Title, QStringLiteral("題だけ"));
}

TEST(NdlSruAnswer, WhatIsNoSruAnswerOrHidesHostileXmlInARecordRaises)
{
    // With string packing the record's RDF arrives as escaped text in recordData and is parsed as
    // a document of its own.
    const QString packed = QStringLiteral("<record><recordPacking>string</recordPacking><recordData>%1</recordData></record>");
    // The inputs are: not SRU at all; SRU without a count or records; a packed record with a DTD
    // and an entity; a packed RDF left unclosed; a packed record that is no RDF; and a truncated
    // answer.
    const QString hostile[] = {
        QStringLiteral("<rss><channel/></rss>"),
        QStringLiteral("<searchRetrieveResponse><version>1.2</version></searchRetrieveResponse>"),
        SruAnswer(QStringLiteral("1"), QStringLiteral("0"),
                  packed.arg(QStringLiteral("&lt;!DOCTYPE r [&lt;!ENTITY a \"aaaa\"&gt;]&gt;&lt;rdf:RDF&gt;&amp;a;&lt;/rdf:RDF&gt;"))),
        SruAnswer(QStringLiteral("1"), QStringLiteral("0"), packed.arg(QStringLiteral("&lt;rdf:RDF xmlns:rdf=\"r\"&gt;"))),
        SruAnswer(QStringLiteral("1"), QStringLiteral("0"), packed.arg(QStringLiteral("&lt;html/&gt;"))),
        QStringLiteral("<searchRetrieveResponse>") + QString(100, u'x'),
    };
    for (const QString& xml : hostile)
        EXPECT_THROW(ParseNdlSruAnswer(xml), XmlError) << xml.left(80).toStdString();

    // A count that is no count reads as missing; an empty page is a page.
    const TNdlSruAnswer empty = ParseNdlSruAnswer(SruAnswer(QStringLiteral("0"), QStringLiteral("-3"), QString()));
    EXPECT_EQ(empty.kind, TNdlSruAnswer::TKind::Records);
    EXPECT_EQ(empty.nextRecordPosition, 0);
    EXPECT_TRUE(empty.records.empty());
}
