/*
 * Serves NDL Search's two search interfaces from an in-memory catalogue keyed by ISBN-13, on a
 * loopback HTTP server. Each handler parses its request into a FakeNdlRequest. Respond then logs
 * it, takes the plan from the shared answer control, and sends one of three things: the plan's
 * status, the plan's body, or the real answer. The real answer comes from AnswerFor, which renders
 * OpenSearch RSS, or from SruAnswerFor, which filters, sorts and pages the catalogue and hands the
 * page to FakeSruRecords. The catalogue and the SRU switches sit behind one mutex, since handlers
 * run on the server's threads while the test changes them.
 */
#include "support/fake_ndl.h"

#include "support/fake_ndl_sru.h"
#include "support/fake_openbd.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>

namespace {

// Namespace URIs declared on the OpenSearch RSS document. The same string is used for each
// declaration and for every element written in that namespace.
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kDcndl = QStringLiteral("http://ndl.go.jp/dcndl/terms/");
const QString kDcterms = QStringLiteral("http://purl.org/dc/terms/");
const QString kOpenSearch = QStringLiteral("http://a9.com/-/spec/opensearchrss/1.0/");
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kRdfs = QStringLiteral("http://www.w3.org/2000/01/rdf-schema#");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The values of every `name="..."` term of a CQL query, in order.
QStringList TermValues(const QString& query, const QString& name)
{
    QStringList values;
    // The name goes into the pattern unescaped, so it must be a plain word. Example: name "isbn"
    // and query `isbn="4003101014" or isbn="9784101010137"` give both values in that order. An
    // unquoted value is not matched.
    const QRegularExpression term(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(name));
    for (auto match = term.globalMatch(query); match.hasNext();)
        values.append(match.next().captured(1));
    return values;
}

// A missing parameter reads as an empty string, and any non-number makes toLongLong fail. Both
// give `otherwise`, so "startRecord=abc" counts as absent.
qint64 NumberParameter(const httplib::Request& request, const char* name, qint64 otherwise)
{
    bool ok = false;
    const qint64 value = QString::fromStdString(request.get_param_value(name)).toLongLong(&ok);
    return ok ? value : otherwise;
}

} // namespace

FakeNdl::FakeNdl()
{
    // A path of its own: what the program learns about an NDL address lasts
    // as long as the process, and a port may come back in a later test.
    static std::atomic<int> instances{0};
    // The counter is atomic and shared by every instance, so fakes built on different threads
    // still get distinct paths: the first is /ndl-1, the next /ndl-2.
    path_ = QStringLiteral("/ndl-%1").arg(++instances);
    const std::string path = path_.toStdString();
    // Both routes are registered before Start, so no request can reach the server before its
    // handler exists.
    server_.server().Get(path + "/api/opensearch", [this](const httplib::Request& request, httplib::Response& response) {
        Search(request, response);
    });
    server_.server().Get(path + "/api/sru", [this](const httplib::Request& request, httplib::Response& response) {
        SearchRetrieve(request, response);
    });
    server_.Start();
}

QString FakeNdl::baseUrl() const { return server_.baseUrl() + path_; }

FakeNdl::~FakeNdl()
{
    // The answer control is stopped before the server, so a handler still held in Wait is released
    // before the server shuts down.
    control_.Stop();
    server_.Stop();
}

void FakeNdl::AddBook(const FakeNdlBook& book)
{
    // Keyed by the ISBN-13 form, so a book added as 4003101014 and one added as 9784003101018
    // share one entry, and the later one wins. An ISBN that FakeIsbn13 rejects gives an empty key,
    // which the lookups never match.
    std::lock_guard lock(mutex_);
    books_.insert(FakeIsbn13(book.isbn), book);
}

void FakeNdl::AddBooks(const QList<FakeNdlBook>& books)
{
    // Each book takes the lock on its own, so a request arriving meanwhile may see only part of
    // the list.
    for (const FakeNdlBook& book : books)
        AddBook(book);
}

void FakeNdl::RefuseBatches(bool refuse)
{
    std::lock_guard lock(mutex_);
    refuseBatches_ = refuse;
}

void FakeNdl::SetSruPageSize(int records)
{
    std::lock_guard lock(mutex_);
    sruPageSize_ = records;
}

QStringList FakeNdl::RequestedIsbns() const
{
    QStringList isbns;
    // Flattens the log in arrival order. An OpenSearch request adds its one isbn parameter, which
    // is empty when absent; an SRU request adds every isbn term of its query.
    for (const FakeNdlRequest& request : Requests())
        isbns.append(request.isbns);
    return isbns;
}

QString FakeNdl::RecordUrl(const QString& isbn13)
{
    return QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I%1").arg(isbn13);
}

QList<FakeNdlBook> FakeNdl::SampleBooks()
{
    // Field order is isbn, title, price, issued, date. The first book has both the fuller date
    // 1989.5 and the year 1989; the second has only the year 2015.
    return {
        {QStringLiteral("4003101014"), QStringLiteral("坊っちゃん"), QStringLiteral("518円"),
         QStringLiteral("1989.5"), QStringLiteral("1989"), QString()},
        {QStringLiteral("4000000020"), QStringLiteral("国会図書館にだけある本"), QStringLiteral("3,200円+税"),
         QString(), QStringLiteral("2015"), QString()},
    };
}

void FakeNdl::Search(const httplib::Request& request, httplib::Response& response)
{
    FakeNdlRequest logged;
    logged.interface = FakeNdlRequest::TInterface::OpenSearch;
    // Always exactly one entry, even when the parameter is missing, so RequestedIsbns counts every
    // OpenSearch request.
    logged.isbns = QStringList{QString::fromStdString(request.get_param_value("isbn"))};
    logged.dpid = QString::fromStdString(request.get_param_value("dpid"));
    const QString isbn = logged.isbns.first();
    // The lambda holds isbn by reference. Respond calls it synchronously, and only when the plan
    // asks for a normal answer, so the local outlives it.
    Respond(std::move(logged), [&] { return AnswerFor(isbn); }, "application/rss+xml; charset=UTF-8", response);
}

void FakeNdl::SearchRetrieve(const httplib::Request& request, httplib::Response& response)
{
    FakeNdlRequest logged;
    logged.interface = FakeNdlRequest::TInterface::Sru;
    logged.query = QString::fromStdString(request.get_param_value("query"));
    // Every isbn term is kept, in order; dpid, title and creator keep only their first term.
    logged.isbns = TermValues(logged.query, QStringLiteral("isbn"));
    logged.dpid = TermValues(logged.query, QStringLiteral("dpid")).value(0);
    logged.title = TermValues(logged.query, QStringLiteral("title")).value(0);
    logged.creator = TermValues(logged.query, QStringLiteral("creator")).value(0);
    logged.startRecord = NumberParameter(request, "startRecord", 1);
    // An absent maximumRecords reads as 200.
    logged.maximumRecords = NumberParameter(request, "maximumRecords", 200);
    // Only searchRetrieve in the dcndl schema gets records. Any other operation or schema gets the
    // "Unsupported parameter" diagnostic, still with status 200.
    const bool understood = request.get_param_value("operation") == "searchRetrieve"
                            && request.get_param_value("recordSchema") == "dcndl";
    const bool packedAsXml = request.get_param_value("recordPacking") == "xml";
    // A copy taken before `logged` is moved into Respond, because the answer lambda runs after the
    // move and must still see the parsed query.
    const FakeNdlRequest asked = logged;
    Respond(std::move(logged),
            [&] { return understood ? SruAnswerFor(asked, packedAsXml) : FakeSruDiagnostic(QStringLiteral("Unsupported parameter")); },
            "text/xml; charset=UTF-8", response);
}

void FakeNdl::Respond(FakeNdlRequest logged, const std::function<QByteArray()>& answer, const char* contentType,
                      httplib::Response& response)
{
    // Stamped before the request is logged, so a test can already see the arrival time while the
    // request is still held.
    const auto arrived = std::chrono::steady_clock::now();
    logged.arrived = arrived;
    const qsizetype index = requests_.Add(std::move(logged));
    // Blocks for whatever the control's plan sets through SetDelay, AnswerStatus, ServeBody and
    // AnswerBusy.
    const FakeAnswerControl::TPlan plan = control_.Wait();
    // A non-zero plan status wins over any body. Otherwise a body the test served wins over the
    // computed answer, which is built only in the remaining case.
    const QByteArray body = plan.status != 0 ? QByteArray() : plan.body.isNull() ? answer() : plan.body;
    // Measured after the body is built, so held covers both the wait and the rendering. A plan
    // status of 0 is logged as 200.
    requests_.Complete(index, [&](FakeNdlRequest& request) {
        request.status = plan.status == 0 ? 200 : plan.status;
        request.held =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - arrived);
    });
    // Error answers on either interface carry a fixed HTML page, plus Retry-After only when the
    // plan gives one.
    if (plan.status != 0) {
        response.status = plan.status;
        if (!plan.retryAfter.isEmpty())
            response.set_header("Retry-After", plan.retryAfter.toStdString());
        response.set_content("<html><body>unavailable</body></html>", "text/html");
        return;
    }
    response.set_content(body.constData(), std::size_t(body.size()), contentType);
}

QByteArray FakeNdl::SruAnswerFor(const FakeNdlRequest& request, bool packedAsXml) const
{
    std::lock_guard lock(mutex_);
    // A search by work needs both a title and a creator term; with only one of them the query is
    // handled as an isbn-only query.
    const bool byWork = !request.title.isEmpty() && !request.creator.isEmpty();
    // Two cases get "illegal query syntax" before the catalogue is searched: no isbn term and no
    // work search, or several isbn terms while batches are refused. A single isbn term is still
    // served when batches are refused.
    if ((request.isbns.isEmpty() && !byWork) || (refuseBatches_ && request.isbns.size() > 1))
        return FakeSruDiagnostic(QStringLiteral("illegal query syntax"));
    QList<FakeNdlBook> found;
    QStringList foundIsbns;
    // Takes its argument by value, so removing ASCII spaces and U+3000 leaves the caller's string
    // intact. With them gone, "夏目 漱石" matches a creator of "夏目漱石 著".
    const auto words = [](QString text) { return text.remove(u' ').remove(u'\u3000'); };
    if (byWork) {
        for (const FakeNdlBook& book : books_) {
            const QString creator = book.creator.isEmpty() ? QStringLiteral("夏目漱石 著") : book.creator;
            // Matches by substring, against the title without its volume and against the creator.
            // An empty creator is replaced by the same default the records show.
            if (words(book.title).contains(words(request.title)) && words(creator).contains(words(request.creator)))
                found.append(book);
        }
    }
    for (const QString& isbn : request.isbns) {
        const QString isbn13 = FakeIsbn13(isbn);
        const auto book = books_.constFind(isbn13);
        // An isbn term that names no book adds nothing, and neither does one already listed by an
        // earlier term. So 4003101014 and 9784003101018 in one query give one record.
        if (!isbn13.isEmpty() && book != books_.cend() && !foundIsbns.contains(isbn13)) {
            found.append(*book);
            foundIsbns.append(isbn13);
        }
    }
    if (found.isEmpty())
        return FakeSruDiagnostic(QStringLiteral("Record does not exist"));
    // The catalogue's order, not the query's.
    std::sort(found.begin(), found.end(), [](const FakeNdlBook& a, const FakeNdlBook& b) {
        return FakeIsbn13(a.isbn) > FakeIsbn13(b.isbn);
    });
    // A maximumRecords of 0 or below still yields one record per page. A page size set by the test
    // can only narrow this further.
    qint64 perPage = std::max<qint64>(request.maximumRecords, 1);
    if (sruPageSize_ > 0)
        perPage = std::min<qint64>(perPage, sruPageSize_);
    const qint64 total = found.size();
    // Example with 5 hits and 2 per page: startRecord 1 gives records 1–2 and next 3, and
    // startRecord 3 gives 3–4 and next 5. startRecord 5 gives record 5 and next 0, since 6 exceeds
    // 5. startRecord 9 is clamped to 6, giving an empty page and next 0, while 0 or below reads as
    // 1.
    const qint64 first = std::clamp<qint64>(request.startRecord, 1, total + 1);
    const QList<FakeNdlBook> page = found.mid(first - 1, perPage);
    const qint64 next = first + page.size() <= total ? first + page.size() : 0;
    return FakeSruRecords(page, first, total, next, packedAsXml);
}

QByteArray FakeNdl::AnswerFor(const QString& isbn) const
{
    // Converted before taking the lock, since it touches no shared state. The channel text below
    // still uses the ISBN exactly as sent.
    const QString isbn13 = FakeIsbn13(isbn);
    std::lock_guard lock(mutex_);
    const auto found = books_.constFind(isbn13);
    const bool hit = !isbn13.isEmpty() && found != books_.cend();

    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(kDc, QStringLiteral("dc"));
    xml.writeNamespace(kOpenSearch, QStringLiteral("openSearch"));
    xml.writeNamespace(kDcndl, QStringLiteral("dcndl"));
    xml.writeNamespace(kDcterms, QStringLiteral("dcterms"));
    xml.writeNamespace(kXsi, QStringLiteral("xsi"));
    xml.writeNamespace(kRdfs, QStringLiteral("rdfs"));
    xml.writeNamespace(kRdf, QStringLiteral("rdf"));
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), isbn + QStringLiteral(" - 国立国会図書館サーチ OpenSearch"));
    xml.writeTextElement(QStringLiteral("link"),
                         QStringLiteral("https://ndlsearch.ndl.go.jp/api/opensearch?isbn=") + isbn);
    // totalResults is only ever 1 or 0, and itemsPerPage is a fixed 200.
    xml.writeTextElement(kOpenSearch, QStringLiteral("totalResults"), hit ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeTextElement(kOpenSearch, QStringLiteral("startIndex"), QStringLiteral("1"));
    xml.writeTextElement(kOpenSearch, QStringLiteral("itemsPerPage"), QStringLiteral("200"));
    if (hit) {
        const FakeNdlBook& book = *found;
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeTextElement(QStringLiteral("title"), book.title);
        xml.writeTextElement(QStringLiteral("link"), RecordUrl(isbn13));
        xml.writeTextElement(QStringLiteral("category"), QStringLiteral("図書"));
        xml.writeStartElement(QStringLiteral("guid"));
        xml.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("true"));
        xml.writeCharacters(RecordUrl(isbn13));
        xml.writeEndElement();
        xml.writeTextElement(kDc, QStringLiteral("title"), book.title);
        if (!book.volume.isEmpty())
            xml.writeTextElement(kDcndl, QStringLiteral("volume"), book.volume);
        // The item's creator and publisher are fixed text; the book's creator and publisher fields
        // reach only the SRU records.
        xml.writeTextElement(kDc, QStringLiteral("creator"), QStringLiteral("夏目, 漱石"));
        xml.writeTextElement(kDc, QStringLiteral("publisher"), QStringLiteral("架空書房"));
        // Here dc:date carries the year and dcterms:issued the fuller date, the reverse of the SRU
        // record.
        if (!book.date.isEmpty()) {
            xml.writeStartElement(kDc, QStringLiteral("date"));
            xml.writeAttribute(kXsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
            xml.writeCharacters(book.date);
            xml.writeEndElement();
        }
        if (!book.issued.isEmpty())
            xml.writeTextElement(kDcterms, QStringLiteral("issued"), book.issued);
        if (!book.price.isEmpty())
            xml.writeTextElement(kDcndl, QStringLiteral("price"), book.price);
        xml.writeStartElement(kDc, QStringLiteral("identifier"));
        xml.writeAttribute(kXsi, QStringLiteral("type"), QStringLiteral("dcndl:ISBN"));
        // Printed from the ISBN as the book was added. So a book added by ISBN-10 shows a
        // hyphenated ISBN-10, though it was looked up by its ISBN-13.
        xml.writeCharacters(FakeHyphenatedIsbn(book.isbn));
        xml.writeEndElement();
        xml.writeEmptyElement(kRdfs, QStringLiteral("seeAlso"));
        xml.writeAttribute(kRdf, QStringLiteral("resource"), QStringLiteral("https://www.library.pref.osaka.jp/bib/?B10000001"));
        xml.writeEndElement(); // item
    }
    xml.writeEndElement(); // channel
    xml.writeEndElement(); // rss
    xml.writeEndDocument();
    return body;
}

int FakeNdl::TitleSearchCount() const
{
    int searches = 0;
    // Counts the requests that carry a title term. Only SRU parsing sets title, so OpenSearch
    // requests never count.
    for (const FakeNdlRequest& request : Requests())
        searches += request.title.isEmpty() ? 0 : 1;
    return searches;
}
