/*
 * Serves openBD's /v1/get lookup from an in-memory table of JSON records keyed by ISBN-13, either
 * by GET with a query parameter or by POST with a form body. AddBook renders each book once, as
 * compact JSON. Both routes lead into Lookup, which logs the request, takes the answer control's
 * plan and enforces a per-method ISBN limit. Otherwise Lookup joins the stored records into an
 * array in request order. FakeIsbn13, defined here, is also the key normalizer of the NDL test
 * server.
 */
#include "support/fake_openbd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A request naming more ISBNs than these gets status 400: 1000 by GET, 10000 by POST.
constexpr qsizetype kMaxGetIsbns = 1000;
constexpr qsizetype kMaxPostIsbns = 10000;

QJsonObject Record(const FakeOpenBdBook& book, const QString& isbn13)
{
    // Price is added only when the book has an amount; otherwise SupplyDetail holds the
    // availability alone.
    QJsonObject supply{{QStringLiteral("ProductAvailability"), QStringLiteral("99")}};
    if (!book.priceAmount.isEmpty()) {
        supply.insert(QStringLiteral("Price"),
                      QJsonArray{QJsonObject{{QStringLiteral("PriceType"), QStringLiteral("03")},
                                             {QStringLiteral("PriceAmount"), book.priceAmount},
                                             {QStringLiteral("CurrencyCode"), QStringLiteral("JPY")}}});
    }
    const QJsonObject onix{
        {QStringLiteral("RecordReference"), isbn13},
        {QStringLiteral("ProductIdentifier"),
         QJsonObject{{QStringLiteral("ProductIDType"), QStringLiteral("15")}, {QStringLiteral("IDValue"), isbn13}}},
        {QStringLiteral("DescriptiveDetail"),
         QJsonObject{{QStringLiteral("TitleDetail"),
                      QJsonObject{{QStringLiteral("TitleType"), QStringLiteral("01")},
                                  {QStringLiteral("TitleElement"),
                                   QJsonObject{{QStringLiteral("TitleElementLevel"), QStringLiteral("01")},
                                               {QStringLiteral("TitleText"),
                                                QJsonObject{{QStringLiteral("content"), book.title}}}}}}}}},
        {QStringLiteral("PublishingDetail"),
         QJsonObject{{QStringLiteral("PublishingDate"),
                      QJsonArray{QJsonObject{{QStringLiteral("PublishingDateRole"), QStringLiteral("01")},
                                             {QStringLiteral("Date"), book.pubdate}}}}}},
        {QStringLiteral("ProductSupply"), QJsonObject{{QStringLiteral("SupplyDetail"), supply}}},
    };
    // The summary repeats the ONIX title and date. Its publisher and author are fixed text, and
    // its series is always empty.
    const QJsonObject summary{
        {QStringLiteral("isbn"), isbn13},       {QStringLiteral("title"), book.title},
        {QStringLiteral("volume"), book.volume},  {QStringLiteral("series"), QString()},
        {QStringLiteral("publisher"), QStringLiteral("架空書房")},
        {QStringLiteral("pubdate"), book.pubdate}, {QStringLiteral("cover"), book.cover},
        {QStringLiteral("author"), QStringLiteral("著者")},
    };
    return QJsonObject{{QStringLiteral("onix"), onix},
                       {QStringLiteral("hanmoto"), QJsonObject{{QStringLiteral("datemodified"),
                                                                QStringLiteral("2024-03-01 10:00:00")}}},
                       {QStringLiteral("summary"), summary}};
}

QString IsbnOfForm(const std::string& body)
{
    // Form encoding writes spaces as '+', which QUrlQuery does not decode, so they become spaces
    // first. Then "isbn=4101010137%2C4003101014" yields "4101010137,4003101014".
    const QUrlQuery form(QString::fromUtf8(QByteArray::fromStdString(body)).replace(u'+', u' '));
    return form.queryItemValue(QStringLiteral("isbn"), QUrl::FullyDecoded);
}

} // namespace

QString FakeIsbn13(const QString& isbn)
{
    QString digits;
    // Keeps only digits and X, uppercased, so hyphens, spaces and other separators vanish.
    for (const QChar c : isbn) {
        if (c.isDigit() || c == u'x' || c == u'X')
            digits += c.toUpper();
    }
    // A 13-character result is returned without checking its check digit. Any length but 10 or 13
    // gives an empty string, as does an X among the first nine characters of an ISBN-10.
    if (digits.size() == 13)
        return digits;
    if (digits.size() != 10)
        return QString();
    // The ISBN-10 check digit is dropped and a new one computed for the 978 prefix, with weights
    // alternating 1 and 3. Example: 4003101014 gives 978400310101, weighted sum 62 and check digit
    // (10 − 2) % 10 = 8, so 9784003101018. The outer % 10 turns a remainder of 0 into 0 rather
    // than 10.
    QString body = QStringLiteral("978") + digits.left(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!body[i].isDigit())
            return QString();
        sum += body[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

FakeOpenBd::FakeOpenBd()
{
    server_.server().Get("/v1/get", [this](const httplib::Request& request, httplib::Response& response) {
        // An absent parameter is an empty string, which Lookup answers as one unknown ISBN.
        Lookup(QStringLiteral("GET"), QString::fromStdString(request.get_param_value("isbn")), response);
    });
    // A reader of its own: the HTTP library refuses forms over 8 KB otherwise.
    server_.server().Post("/v1/get", [this](const httplib::Request&, httplib::Response& response,
                                            const httplib::ContentReader& read) {
        std::string body;
        // Every chunk is appended and the reader always continues, so the whole body is read
        // before parsing.
        read([&](const char* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        Lookup(QStringLiteral("POST"), IsbnOfForm(body), response);
    });
    server_.Start();
}

FakeOpenBd::~FakeOpenBd()
{
    control_.Stop();
    server_.Stop();
}

void FakeOpenBd::AddBook(const FakeOpenBdBook& book)
{
    // The record is rendered outside the lock, and only the insert is guarded. Its RecordReference
    // and summary isbn use the ISBN-13 even when the book was given as an ISBN-10.
    const QString isbn13 = FakeIsbn13(book.isbn);
    const QByteArray record = QJsonDocument(Record(book, isbn13)).toJson(QJsonDocument::Compact);
    std::lock_guard lock(mutex_);
    records_.insert(isbn13, record);
}

void FakeOpenBd::AddBooks(const QList<FakeOpenBdBook>& books)
{
    for (const FakeOpenBdBook& book : books)
        AddBook(book);
}

QList<FakeOpenBdBook> FakeOpenBd::SampleBooks()
{
    return {
        {QStringLiteral("4101010137"), QStringLiteral("こころ"), QStringLiteral("432"), QStringLiteral("19520218")},
        {QStringLiteral("4003101014"), QStringLiteral("坊っちゃん"), QString(), QStringLiteral("1989-05")},
        {QStringLiteral("9784873115658"), QStringLiteral("Tom & Jerry, \"Special\""), QStringLiteral("2800"),
         QStringLiteral("201203")},
    };
}

void FakeOpenBd::Lookup(const QString& method, const QString& isbnValue, httplib::Response& response)
{
    // An empty value still splits into one empty entry, which counts toward the limit and is
    // answered as null.
    const QStringList isbns = isbnValue.split(u',');
    const auto arrived = std::chrono::steady_clock::now();
    const qsizetype index = requests_.Add({method, isbns, 0});
    const FakeAnswerControl::TPlan plan = control_.Wait();
    int status = plan.status;
    QByteArray body = plan.body;
    // The limit applies only when the plan sets no status, and it overrides a body served by the
    // test. So 1001 ISBNs by GET get 400, while the same list by POST is answered.
    if (status == 0 && isbns.size() > (method == u"GET" ? kMaxGetIsbns : kMaxPostIsbns))
        status = 400;
    if (status == 0 && body.isNull())
        body = AnswerFor(isbns);
    // A normal answer is logged as 200, and held covers the wait plus building the body.
    requests_.Complete(index, [&](FakeOpenBdRequest& request) {
        request.status = status == 0 ? 200 : status;
        request.held =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - arrived);
    });
    // Any error, from the plan or from the limit, sends a fixed JSON error body, with Retry-After
    // only when the plan carries one.
    if (status != 0) {
        response.status = status;
        if (!plan.retryAfter.isEmpty())
            response.set_header("Retry-After", plan.retryAfter.toStdString());
        response.set_content("{\"error\":\"unavailable\"}", "application/json");
        return;
    }
    response.set_content(body.constData(), std::size_t(body.size()), "application/json; charset=utf-8");
}

QByteArray FakeOpenBd::AnswerFor(const QStringList& isbns) const
{
    std::lock_guard lock(mutex_);
    QByteArray answer("[");
    // Gives one element per requested ISBN, in request order, with duplicates repeated. Example:
    // "4101010137,bogus" yields the stored record, then ",\n", then null.
    for (qsizetype i = 0; i < isbns.size(); ++i) {
        if (i > 0)
            answer += ",\n";
        const QString isbn13 = FakeIsbn13(isbns[i]);
        const auto found = records_.constFind(isbn13);
        // Records were stored as compact JSON bytes and are pasted in unchanged. An empty key from
        // a malformed ISBN never matches, so it gives null.
        answer += isbn13.isEmpty() || found == records_.cend() ? QByteArray("null") : *found;
    }
    return answer + "]";
}
