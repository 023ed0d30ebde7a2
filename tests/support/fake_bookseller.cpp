/*
 * Serves an in-process imitation of a signed XML item lookup service for tests. The constructor
 * routes every GET path to Handle. Handle logs the request, waits out any delay and copies the
 * settings under the mutex. It then runs its checks in a fixed order and writes an error document
 * or an ItemLookupResponse. Setters share mutex_ with Handle, so tests may change behaviour while
 * requests are served. Stop sets stopping_ and wakes sleeping handlers before the server stops.
 * ExpectedSignature is static and public so tests can sign requests the same way.
 */
#include "support/fake_bookseller.h"

#include "amazon/hmac.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace {

const QString kServiceNamespace =
    QStringLiteral("http://webservices.amazon.com/AWSECommerceService/2009-01-06");
const QString kErrorNamespace = QStringLiteral("http://ecs.amazonaws.com/doc/2009-01-06/");
// More ItemId values than this make the request invalid: IsValid is False, every id gets an error
// and no Item is written.
constexpr int kMaxItemIds = 10;
// 15 * 60 is 900 seconds; a Timestamp further than this from the current UTC time, in either
// direction, is refused.
constexpr qint64 kTimestampToleranceSeconds = 15 * 60;

// The service's own percent-decoding: "%XX" is a byte, everything else
// stands for itself; the bytes are UTF-8.
QString PercentDecode(const std::string& text)
{
    QByteArray bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' with two hex digits after it is decoded; a '%' without them stays as text,
        // and '+' stays '+' rather than becoming a space, so it re-encodes later as %2B.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            bytes.append(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            // Skips the two hex digits just consumed.
            i += 2;
        } else {
            bytes.append(text[i]);
        }
    }
    // Byte sequences that are not valid UTF-8 become replacement characters here.
    return QString::fromUtf8(bytes);
}

// RFC 3986 encoding as the service canonicalises: unreserved characters
// (letters, digits, "-", ".", "_", "~") stay, every other UTF-8 byte is
// "%XX" in upper case.
QByteArray ServiceEncode(const QString& text)
{
    QByteArray out;
    // Works on UTF-8 bytes, so a character of several bytes becomes several escapes, e.g. 'é'
    // gives %C3%A9.
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast to unsigned char keeps isalnum defined for bytes above 0x7F, which it does not
        // count as alphanumeric in the default C locale, so they are escaped.
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~')
            out.append(c);
        else
            out.append('%').append(QByteArray::number(byte, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}

// Builds the error body used for every refused request: Code and Message inside Error, then a
// fixed RequestID, all in the error namespace.
QByteArray ErrorDocument(const QString& code, const QString& message)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ItemLookupErrorResponse"));
    // Called right after the start element, so the namespace is declared on
    // ItemLookupErrorResponse itself.
    xml.writeDefaultNamespace(kErrorNamespace);
    xml.writeStartElement(QStringLiteral("Error"));
    xml.writeTextElement(QStringLiteral("Code"), code);
    xml.writeTextElement(QStringLiteral("Message"), message);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("RequestID"), QStringLiteral("fake-request"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

// Writes one Item with ASIN, DetailPageURL, SalesRank, SmallImage and ItemAttributes in that
// order; optional elements are left out, not written empty, when their FakeBook field is empty.
void WriteItem(QXmlStreamWriter& xml, const FakeBook& book)
{
    xml.writeStartElement(QStringLiteral("Item"));
    xml.writeTextElement(QStringLiteral("ASIN"), book.isbn);
    // Without a detailPageUrl, a product page address is built from the ISBN.
    xml.writeTextElement(QStringLiteral("DetailPageURL"),
                         book.detailPageUrl.isEmpty()
                             ? QStringLiteral("http://www.amazon.co.jp/dp/%1?tag=tomoriza-22&linkCode=xm2")
                                   .arg(book.isbn)
                             : book.detailPageUrl);
    if (!book.salesRank.isEmpty())
        xml.writeTextElement(QStringLiteral("SalesRank"), book.salesRank);
    // Every item gets the same image shape: a URL built from the ISBN and a fixed Height in
    // pixels.
    xml.writeStartElement(QStringLiteral("SmallImage"));
    xml.writeTextElement(QStringLiteral("URL"), QStringLiteral("http://ecx.images-amazon.com/%1.jpg").arg(book.isbn));
    xml.writeStartElement(QStringLiteral("Height"));
    xml.writeAttribute(QStringLiteral("Units"), QStringLiteral("pixels"));
    xml.writeCharacters(QStringLiteral("75"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("ItemAttributes"));
    xml.writeTextElement(QStringLiteral("Binding"), QStringLiteral("文庫"));
    xml.writeTextElement(QStringLiteral("ISBN"), book.isbn);
    xml.writeStartElement(QStringLiteral("Languages"));
    xml.writeStartElement(QStringLiteral("Language"));
    xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Japanese"));
    xml.writeEndElement();
    xml.writeEndElement();
    // ListPrice appears only with an amount; FormattedPrice is the amount behind a yen sign and a
    // space, e.g. "432" gives "￥ 432".
    if (!book.amount.isEmpty()) {
        xml.writeStartElement(QStringLiteral("ListPrice"));
        xml.writeTextElement(QStringLiteral("Amount"), book.amount);
        xml.writeTextElement(QStringLiteral("CurrencyCode"), QStringLiteral("JPY"));
        xml.writeTextElement(QStringLiteral("FormattedPrice"), QStringLiteral("￥ ") + book.amount);
        xml.writeEndElement();
    }
    if (!book.publicationDate.isEmpty())
        xml.writeTextElement(QStringLiteral("PublicationDate"), book.publicationDate);
    xml.writeTextElement(QStringLiteral("Title"), book.title);
    xml.writeEndElement(); // ItemAttributes
    xml.writeEndElement(); // Item
}

} // namespace

FakeBookseller::FakeBookseller(QString accessKeyId, QString secretAccessKey)
    : accessKeyId_(std::move(accessKeyId)), secretAccessKey_(std::move(secretAccessKey))
{
    // Any GET path reaches Handle, so Handle itself answers a wrong path with a 404 error
    // document.
    server_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    });
}

// Stopping here wakes handlers sleeping in Wait before the members they use are destroyed.
FakeBookseller::~FakeBookseller() { Stop(); }

void FakeBookseller::Start() { server_.Start(); }

// stopping_ is set under the lock and waiters are notified before the server stops, so a handler
// in its delay returns at once; stopping_ is never reset, so later delays are skipped too.
void FakeBookseller::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_.Stop();
}

// Books are keyed by isbn; adding one whose ISBN is already known replaces it.
void FakeBookseller::AddBook(const FakeBook& book)
{
    std::lock_guard lock(mutex_);
    books_.insert(book.isbn, book);
}

void FakeBookseller::AddBooks(const QList<FakeBook>& books)
{
    for (const FakeBook& book : books)
        AddBook(book);
}

// Handle uses the counter up one per request, before the path or any parameter is checked; count 2
// with 503 answers the first two requests 503 and the third normally.
void FakeBookseller::FailFirstAttempts(int count, int status)
{
    std::lock_guard lock(mutex_);
    failuresLeft_ = count;
    failureStatus_ = status;
}

void FakeBookseller::SetAnswerNotXml(bool notXml)
{
    std::lock_guard lock(mutex_);
    notXml_ = notXml;
}

// Only a null array goes back to the built answer; an empty but non-null array is served as an
// empty 200 body.
void FakeBookseller::SetAnswerBody(const QByteArray& body)
{
    std::lock_guard lock(mutex_);
    fixedBody_ = body;
}

// Handle reads the delay once per request, so a change affects only requests read after it.
void FakeBookseller::SetAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

QList<FakeBook> FakeBookseller::SampleBooks()
{
    // Fields follow FakeBook order: isbn, title, amount, publicationDate, salesRank,
    // detailPageUrl. The fourth book has no amount and no sales rank, so its answer has no
    // ListPrice and no SalesRank. Its title holds '&' and angle brackets, which the XML writer
    // escapes.
    return {
        {QStringLiteral("4101010137"), QStringLiteral("こころ (新潮文庫)"), QStringLiteral("432"),
         QStringLiteral("1952-02-18"), QStringLiteral("1234"), QString()},
        {QStringLiteral("4003101014"), QStringLiteral("坊っちゃん (岩波文庫)"), QStringLiteral("518"),
         QStringLiteral("1989-05-16"), QStringLiteral("56789"), QString()},
        {QStringLiteral("4061313592"), QStringLiteral("ﾗﾝｷﾝｸﾞ～全角と半角の本"), QStringLiteral("1800"),
         QStringLiteral("2003-10"), QStringLiteral("7"), QString()},
        {QStringLiteral("4873115655"), QStringLiteral("Tom & Jerry <Special Edition>"), QString(),
         QStringLiteral("2012"), QString(), QStringLiteral("http://www.amazon.co.jp/gp/product/4873115655")},
        {QStringLiteral("4000000020"), QStringLiteral("The C++ Programming Language"),
         QStringLiteral("9720"), QStringLiteral("2015-06-22"), QStringLiteral("45000"), QString()},
    };
}

// Rebuilds the canonical query from decoded parameters, so the result depends only on names and
// values, not on how the client escaped them.
QString FakeBookseller::ExpectedSignature(const QMap<QString, QString>& parameters,
                                          const QString& host, const QString& secretAccessKey)
{
    // Pairs sorted by the byte order of their encoded names.
    QList<std::pair<QByteArray, QByteArray>> pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // The Signature parameter is never part of what is signed.
        if (it.key() != u"Signature")
            pairs.append({ServiceEncode(it.key()), ServiceEncode(it.value())});
    }
    // std::pair orders by encoded name, then by value; byte order puts upper case first, e.g.
    // "AWSAccessKeyId" before "AssociateTag" because 'W' is below 's'.
    std::sort(pairs.begin(), pairs.end());
    QByteArray query;
    for (const auto& [name, value] : pairs) {
        if (!query.isEmpty())
            query.append('&');
        query.append(name).append('=').append(value);
    }
    // Four parts joined by newlines: GET, the lower-cased host with its port as the Host header
    // gave it, the fixed path, and the query, e.g. ending in "/onca/xml" then "A=1&B=2".
    const QByteArray stringToSign =
        "GET\n" + host.toLower().toUtf8() + "\n/onca/xml\n" + query;
    // The key is the UTF-8 bytes of the secret; Latin-1 is enough for the Base64 characters
    // returned.
    return QString::fromLatin1(HmacSha256Base64(secretAccessKey.toUtf8(), stringToSign));
}

void FakeBookseller::Wait(std::chrono::milliseconds delay)
{
    std::unique_lock lock(mutex_);
    // Returns after delay, or early once stopping_ is set; the predicate also covers spurious
    // wakeups.
    stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void FakeBookseller::Handle(const httplib::Request& request, httplib::Response& response)
{
    FakeBooksellerRequest record;
    record.target = QString::fromStdString(request.target);
    record.host = QString::fromStdString(request.get_header_value("Host"));
    bool duplicateParameter = false;
    // Parsing the raw target lets repeated names be detected, and PercentDecode applies the
    // service's decoding rather than the HTTP library's.
    const std::size_t queryStart = request.target.find('?');
    if (queryStart != std::string::npos) {
        const std::string query = request.target.substr(queryStart + 1);
        std::size_t at = 0;
        // "<=" lets the last pair, which has no '&' after it, be read; a trailing '&' or "&&"
        // yields empty pairs, which are skipped.
        while (at <= query.size()) {
            std::size_t end = query.find('&', at);
            if (end == std::string::npos)
                end = query.size();
            const std::string pair = query.substr(at, end - at);
            at = end + 1;
            if (pair.empty())
                continue;
            // A name without '=' gets a null value, which still counts as present for the required
            // check.
            const std::size_t equals = pair.find('=');
            const QString name = PercentDecode(pair.substr(0, equals));
            const QString value =
                equals == std::string::npos ? QString() : PercentDecode(pair.substr(equals + 1));
            // Any repeated decoded name leads to a 400 later; insert keeps the last value.
            duplicateParameter |= record.parameters.contains(name);
            record.parameters.insert(name, value);
        }
    }
    const QString itemIdValue = record.parameters.value(QStringLiteral("ItemId"));
    // Split keeps empty parts, so "A,,B" yields an empty id that counts as unknown.
    if (!itemIdValue.isEmpty())
        record.itemIds = itemIdValue.split(u',');

    // Logging before the delay and the checks puts every request, refused or not, into Requests();
    // its status is filled in when it is answered.
    const qsizetype index = requests_.Add(record);
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard lock(mutex_);
        delay = delay_;
    }
    // Wait takes the mutex itself, so it runs after the lock above is released.
    if (delay.count() > 0)
        Wait(delay);

    // Every exit goes through answer, so the logged record gets the same status the client sees.
    auto answer = [&](int status, const QByteArray& body, const char* type) {
        response.status = status;
        response.set_content(body.constData(), static_cast<std::size_t>(body.size()), type);
        requests_.Complete(index, [status](FakeBooksellerRequest& logged) { logged.status = status; });
    };
    auto error = [&](int status, const QString& code, const QString& message) {
        answer(status, ErrorDocument(code, message), "text/xml;charset=UTF-8");
    };

    bool failNow = false;
    int failureStatus = 0;
    bool notXml = false;
    QByteArray fixedBody;
    QMap<QString, FakeBook> books;
    {
        // All settings are copied in one locked step, so one request sees a consistent set even if
        // a test changes them meanwhile, and the checks below run without the lock.
        std::lock_guard lock(mutex_);
        if (failuresLeft_ > 0) {
            --failuresLeft_;
            failNow = true;
            failureStatus = failureStatus_;
        }
        notXml = notXml_;
        fixedBody = fixedBody_;
        books = books_;
    }

    // A forced failure comes before every other check, the path check included.
    if (failNow)
        return error(failureStatus, QStringLiteral("ServiceUnavailable"),
                     QStringLiteral("The service is busy; try again later."));
    if (request.path != "/onca/xml")
        return error(404, QStringLiteral("NotFound"), QStringLiteral("No such resource."));
    if (duplicateParameter)
        return error(400, QStringLiteral("InvalidParameterValue"),
                     QStringLiteral("A parameter was given more than once."));
    // Built once; a parameter present with an empty value passes, only absence fails.
    static const QStringList required{
        QStringLiteral("AWSAccessKeyId"), QStringLiteral("AssociateTag"), QStringLiteral("ItemId"),
        QStringLiteral("Operation"),      QStringLiteral("ResponseGroup"), QStringLiteral("Service"),
        QStringLiteral("Signature"),      QStringLiteral("Timestamp"),     QStringLiteral("Version"),
    };
    for (const QString& name : required) {
        if (!record.parameters.contains(name))
            return error(400, QStringLiteral("MissingParameter"),
                         QStringLiteral("The request must contain the parameter %1.").arg(name));
    }
    // The access key id must match exactly, case included.
    if (record.parameters.value(QStringLiteral("AWSAccessKeyId")) != accessKeyId_)
        return error(403, QStringLiteral("InvalidClientTokenId"),
                     QStringLiteral("The AWS Access Key Id you provided does not exist in our records."));
    // The expected value is recomputed from the decoded query and the received Host header, so a
    // client that signs for a different host string fails here.
    if (record.parameters.value(QStringLiteral("Signature"))
        != ExpectedSignature(record.parameters, record.host, secretAccessKey_)) {
        return error(403, QStringLiteral("SignatureDoesNotMatch"),
                     QStringLiteral("The request signature we calculated does not match the "
                                    "signature you provided."));
    }
    // E.g. a Timestamp 16 minutes old gives secsTo 960, above 900, so 400 RequestExpired; an
    // unparsable Timestamp fails the same way.
    const QDateTime stamped =
        QDateTime::fromString(record.parameters.value(QStringLiteral("Timestamp")), Qt::ISODate);
    if (!stamped.isValid()
        || std::abs(stamped.secsTo(QDateTime::currentDateTimeUtc())) > kTimestampToleranceSeconds) {
        return error(400, QStringLiteral("RequestExpired"),
                     QStringLiteral("Request has expired. Timestamp date is %1.")
                         .arg(record.parameters.value(QStringLiteral("Timestamp"))));
    }

    // Not-XML wins over a fixed body, and both apply only to requests that passed every check.
    if (notXml)
        return answer(200, "<html><body><h1>Temporarily unavailable</h1>", "text/html");
    if (!fixedBody.isNull())
        return answer(200, fixedBody, "text/xml;charset=UTF-8");

    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ItemLookupResponse"));
    xml.writeDefaultNamespace(kServiceNamespace);
    xml.writeStartElement(QStringLiteral("OperationRequest"));
    // RequestId carries the log index, so an answer can be matched to its Requests() entry.
    xml.writeTextElement(QStringLiteral("RequestId"), QStringLiteral("fake-%1").arg(index));
    xml.writeTextElement(QStringLiteral("RequestProcessingTime"), QStringLiteral("0.0123"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Items"));
    xml.writeStartElement(QStringLiteral("Request"));
    // E.g. 11 ids give IsValid False.
    const bool tooMany = record.itemIds.size() > kMaxItemIds;
    xml.writeTextElement(QStringLiteral("IsValid"), tooMany ? QStringLiteral("False") : QStringLiteral("True"));
    xml.writeStartElement(QStringLiteral("ItemLookupRequest"));
    // Echoes the raw ItemId value, not the split list.
    xml.writeTextElement(QStringLiteral("ItemId"), itemIdValue);
    xml.writeTextElement(QStringLiteral("ResponseGroup"), QStringLiteral("Large"));
    xml.writeEndElement();
    QStringList unknown;
    QStringList answered;
    // Unknown ids are listed once per occurrence, known ones once in first-seen order: "A,B,A,Z"
    // with A and B known gives items A and B and one error for Z.
    for (const QString& id : std::as_const(record.itemIds)) {
        if (!books.contains(id))
            unknown.append(id);
        else if (!answered.contains(id))
            answered.append(id);
    }
    if (tooMany || !unknown.isEmpty()) {
        xml.writeStartElement(QStringLiteral("Errors"));
        // With too many ids, every requested id gets an error, known or not.
        const QStringList& wrong = tooMany ? record.itemIds : unknown;
        for (const QString& id : wrong) {
            xml.writeStartElement(QStringLiteral("Error"));
            xml.writeTextElement(QStringLiteral("Code"), QStringLiteral("AWS.InvalidParameterValue"));
            xml.writeTextElement(QStringLiteral("Message"),
                                 QStringLiteral("%1 is not a valid value for ItemId.").arg(id));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // Request
    // Too many ids means no Item at all; otherwise unknown ids do not stop the known ones from
    // being answered.
    if (!tooMany) {
        for (const QString& id : std::as_const(answered))
            WriteItem(xml, books.value(id));
    }
    xml.writeEndElement(); // Items
    xml.writeEndElement(); // ItemLookupResponse
    xml.writeEndDocument();
    // Even a lookup of only unknown ids is answered 200, with its errors inside the document.
    answer(200, body, "text/xml;charset=UTF-8");
}
