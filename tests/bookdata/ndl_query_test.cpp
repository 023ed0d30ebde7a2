/*
 * Tests the NDL query builders. NdlBatchQuery writes one CQL string naming the NDL catalogue and
 * OR-ing the ISBNs. NdlSruUrl puts that query and a start record into an SRU address. NdlBatchSize
 * picks how many ISBNs one query may carry under a cap of 20 and a URL length bound.
 */
#include "bookdata/ndl_client.h"
#include "support/numbered_isbn.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(NdlBatchQuery, NamesTheNdlCatalogueAndEveryIsbnInOneOrOfTerms)
{
    // The hyphenated ISBN is written as 13 plain digits. The third input keeps only the 4 before
    // its quote, so its extra text never reaches the query.
    EXPECT_EQ(NdlBatchQuery({QStringLiteral("4003101014"), QStringLiteral("978-4-00-000002-4"), QStringLiteral("4\" OR title=\"本")}),
              QStringLiteral("dpid=\"iss-ndl-opac\" AND (isbn=\"4003101014\" OR isbn=\"9784000000024\" OR isbn=\"4\")"));
    const QUrl url(NdlSruUrl(QStringLiteral("https://ndlsearch.ndl.go.jp"), {QStringLiteral("4003101014")}, 3));
    const QUrlQuery query(url);
    EXPECT_EQ(url.path(), QStringLiteral("/api/sru"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("recordPacking")), QStringLiteral("xml"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("recordSchema")), QStringLiteral("dcndl"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("startRecord")), QStringLiteral("3"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
              QStringLiteral("dpid=\"iss-ndl-opac\" AND (isbn=\"4003101014\")"));
}

TEST(NdlBatchSize, AtMostTwentyAndEveryPageUrlUnderTwoThousandBytes)
{
    QStringList isbns;
    for (int i = 0; i < 30; ++i)
        isbns.append(NumberedIsbn(i));
    // Thirty ISBNs are capped at 20. Three fit whole.
    EXPECT_EQ(NdlBatchSize(QStringLiteral("https://ndlsearch.ndl.go.jp"), isbns), 20);
    EXPECT_EQ(NdlBatchSize(QStringLiteral("https://ndlsearch.ndl.go.jp"), isbns.mid(0, 3)), 3);

    // A long address leaves room for fewer.
    const QString longBase = QStringLiteral("http://proxy.example/") + QString(1400, u'p');
    const qsizetype size = NdlBatchSize(longBase, isbns);
    ASSERT_GT(size, 1);
    ASSERT_LT(size, 20);
    // Measured with a five-digit start record. Size fits under 2000 bytes and size + 1 does not,
    // so size is the largest batch that fits.
    EXPECT_LT(NdlSruUrl(longBase, isbns.first(size), 99999).toUtf8().size(), 2000);
    EXPECT_GE(NdlSruUrl(longBase, isbns.first(size + 1), 99999).toUtf8().size(), 2000);
    // One always goes, however long the address.
    EXPECT_EQ(NdlBatchSize(QString(3000, u'p'), isbns), 1);
}
