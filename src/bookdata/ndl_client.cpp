#include "bookdata/ndl_client.h"

#include "bookdata/ndl_answer.h"
#include "books/isbn.h"
#include "libraries/http_utility.h"
#include "results/cover_credit.h"

#include <QUrl>

#include <algorithm>

namespace {

// The URL length is checked for a start far beyond any page a batch
// reaches, so that no later page outgrows the limit.
constexpr qint64 kFarthestStartRecord = 99999;

} // namespace

QString NdlCoverUrl(const QString& baseUrl, const QString& isbn)
{
    const QString isbn13 = Isbn13Form(isbn);
    return isbn13.isEmpty() ? QString() : baseUrl + QStringLiteral("/thumbnail/") + isbn13 + QStringLiteral(".jpg");
}

TBookFacts WithNdlCover(TBookFacts facts, const QString& baseUrl, const QString& isbn)
{
    facts.CoverUrl = NdlCoverUrl(baseUrl, isbn);
    facts.CoverSource = facts.CoverUrl.isEmpty() ? QString() : kCoverFromNdl;
    return facts;
}

std::optional<TBookFacts> LookupNdl(const QString& isbn, THttpClient& client, const QString& baseUrl)
{
    // The NDL's own catalogue: one record per book, with the price where the
    // book has one; other databases add copies of it without.
    const QString url = baseUrl + QStringLiteral("/api/opensearch?dpid=iss-ndl-opac&isbn=")
                        + QString::fromLatin1(QUrl::toPercentEncoding(isbn));
    const std::optional<TBookFacts> found = ParseNdlAnswer(THttpUtility::GetText(url, client, kCodePageUnknown), isbn);
    return found ? std::optional(WithNdlCover(*found, baseUrl, isbn)) : std::nullopt;
}

QString NdlBatchQuery(const QStringList& isbns)
{
    QStringList terms;
    for (const QString& isbn : isbns)
        terms.append(QStringLiteral("isbn=\"%1\"").arg(NormalizeIsbn(isbn)));
    return QStringLiteral("dpid=\"iss-ndl-opac\" AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
}

QString NdlSruUrl(const QString& baseUrl, const QStringList& isbns, qint64 startRecord)
{
    // A book may have more than one record (a set and its volumes): room
    // for them on the first page.
    const qsizetype perPage = std::max<qsizetype>(2 * isbns.size(), 1);
    QString url = baseUrl
                  + QStringLiteral("/api/sru?operation=searchRetrieve&version=1.2&recordSchema=dcndl"
                                   "&recordPacking=xml&onlyBib=true&maximumRecords=%1")
                        .arg(perPage);
    if (startRecord > 1)
        url += QStringLiteral("&startRecord=%1").arg(startRecord);
    return url + QStringLiteral("&query=") + QString::fromLatin1(QUrl::toPercentEncoding(NdlBatchQuery(isbns)));
}

qsizetype NdlBatchSize(const QString& baseUrl, const QStringList& isbns)
{
    for (qsizetype size = std::min(isbns.size(), kNdlBatchMaxIsbns); size > 1; --size) {
        if (NdlSruUrl(baseUrl, isbns.first(size), kFarthestStartRecord).toUtf8().size() < kNdlMaxUrlLength)
            return size;
    }
    return std::min<qsizetype>(isbns.size(), 1);
}
