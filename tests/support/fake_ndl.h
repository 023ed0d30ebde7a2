#pragma once

#include "support/fake_answer_control.h"
#include "support/fake_request_log.h"
#include "support/loopback_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <mutex>

// One book the fake NDL Search knows, as its record shows it.
struct FakeNdlBook
{
    QString isbn;   // ISBN-10 or ISBN-13; it answers to either form, and its record carries this one
    QString title;
    QString price;  // dcndl:price as written ("3,200円"); empty: none
    // The fuller date: OpenSearch's dcterms:issued, SRU's dcterms:date
    // ("1989.5"); empty: none.
    QString issued;
    // The year: OpenSearch's dc:date, SRU's dcterms:issued ("1989"); empty: none.
    QString date;
    QString volume{}; // dcndl:volume ("上"); empty: none
    QString creator{};   // dc:creator ("乃南アサ 著"); empty: 夏目漱石 著
    QString edition{};   // dcndl:edition ("新装版"); empty: none
    QString series{};    // dcndl:seriesTitle ("新潮文庫"); empty: none
    QString publisher{}; // empty: 架空書房
};

// One request the fake received.
struct FakeNdlRequest
{
    enum class TInterface { OpenSearch, Sru };

    TInterface interface = TInterface::OpenSearch;
    // OpenSearch: the isbn parameter as sent; SRU: the value of each isbn
    // term of the query, in order.
    QStringList isbns;
    // OpenSearch: the dpid parameter; SRU: the value of the query's dpid
    // term; empty without one.
    QString dpid;
    // SRU: the values of the query's title and creator terms; empty without.
    QString title;
    QString creator;
    // SRU: the query as sent, and its paging parameters.
    QString query;
    qint64 startRecord = 1;
    qint64 maximumRecords = 0;
    int status = 0;
    // When it reached the fake.
    std::chrono::steady_clock::time_point arrived;
    // How long the fake held it before answering: the delay it was told,
    // plus however late its thread woke.
    std::chrono::microseconds held{0};
};

// An in-process stand-in for NDL Search on 127.0.0.1 (under a path of its
// own), in the service's shapes:
// - GET /api/opensearch?isbn=... answers RSS 2.0, with one item for a known
//   ISBN and none (totalResults 0) for any other;
// - GET /api/sru?operation=searchRetrieve&recordSchema=dcndl&query=...
//   answers the SRU form: the books named by the query's isbn terms, one
//   dcndl record each, in the order of the fake's catalogue (by ISBN-13,
//   descending), never in the order asked; recordPacking=xml or escaped
//   text; paged by maximumRecords and startRecord; a query by title and
//   creator terms answers the books whose title (without its volume) and
//   creator hold them, spaces aside, as NDL's word search does; a query that finds
//   nothing gets the diagnostic "Record does not exist".
// It can be told to refuse queries with several isbn terms, as "illegal
// query syntax"; to answer slowly, busy a number of times, with an error
// status, or with a body of the test's. Every request is recorded with the
// time it arrived. Serving starts in the constructor.
class FakeNdl final
{
public:
    FakeNdl();
    ~FakeNdl();
    FakeNdl(const FakeNdl&) = delete;
    FakeNdl& operator=(const FakeNdl&) = delete;

    void AddBook(const FakeNdlBook& book);
    void AddBooks(const QList<FakeNdlBook>& books);

    void SetDelay(std::chrono::milliseconds delay) { control_.SetDelay(delay); }
    void AnswerStatus(int status) { control_.AnswerStatus(status); } // 0: answer normally
    // Answers every search with these bytes; a null array: normal answers.
    void ServeBody(const QByteArray& body) { control_.ServeBody(body); }
    // The next `count` requests are answered busy (see FakeAnswerControl).
    void AnswerBusy(int status, int count, const QByteArray& retryAfter = QByteArray())
    {
        control_.AnswerBusy(status, count, retryAfter);
    }
    // SRU queries with more than one isbn term get "illegal query syntax".
    void RefuseBatches(bool refuse);
    // A host that has gone: connections to its port are refused.
    void RefuseConnections() { server_.Stop(); }
    // At most this many records on an SRU page, whatever maximumRecords
    // asks; 0: as asked.
    void SetSruPageSize(int records);

    // "http://127.0.0.1:<port>/ndl-<n>": the value for the endpoint table's
    // NDL entry, a path of this fake's own.
    QString baseUrl() const;

    QList<FakeNdlRequest> Requests() const { return requests_.All(); }
    void ClearRequests() { requests_.Clear(); }
    // The ISBNs of every request in the order received.
    QStringList RequestedIsbns() const;
    // How many SRU searches by title (for a work's editions) it received.
    int TitleSearchCount() const;

    // The record address the fake gives a book.
    static QString RecordUrl(const QString& isbn13);
    // 坊っちゃん (priced, month), and a book openBD does not know.
    static QList<FakeNdlBook> SampleBooks();

private:
    void Search(const httplib::Request& request, httplib::Response& response);
    void SearchRetrieve(const httplib::Request& request, httplib::Response& response);
    // Logs the request, waits as told and answers as the plan says: its
    // status, its body, or `answer`'s.
    void Respond(FakeNdlRequest logged, const std::function<QByteArray()>& answer, const char* contentType,
                 httplib::Response& response);
    QByteArray AnswerFor(const QString& isbn) const;
    QByteArray SruAnswerFor(const FakeNdlRequest& request, bool packedAsXml) const;

    LoopbackServer server_;
    QString path_;
    mutable std::mutex mutex_;
    QHash<QString, FakeNdlBook> books_; // by ISBN-13
    bool refuseBatches_ = false;
    int sruPageSize_ = 0;
    FakeRequestLog<FakeNdlRequest> requests_;
    FakeAnswerControl control_;
};
