#pragma once

#include "support/loopback_server.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// An in-process Calil API on 127.0.0.1: /check starts and polls sessions,
// /library lists the library buildings of a prefecture, in the shapes of
// Calil's answers (JSON, or JSONP when asked without callback=no or when
// told to). Every pair of a session stays "Running" for a set number of the
// session's answers (the start's answer is the first), then is done: held
// with its record page and buildings' statuses, not held, or the status it
// was given ("Error", or one Calil does not have).
//
// It records every request with the times it arrived and was answered, can
// fail requests with an HTTP status, hold answers back until released, and
// answer late, as a server far away does. It serves as many connections at
// once as a client keeps sessions open. Serving starts in
// the constructor; the destructor releases what is held and stops.
class FakeCalil final
{
public:
    static inline const QString kAppKey = QStringLiteral("calil-test-key/+=");

    struct Request
    {
        bool start = false;         // a new session, not a poll
        QString session;            // the session started (named by the fake) or polled
        QStringList isbns;          // a start's books, as sent
        QStringList systemIds;      // a start's systems
        QString appKey;
        int status = 200;           // what the fake answered
        std::chrono::steady_clock::time_point at;
        std::chrono::steady_clock::time_point answeredAt; // when the answer left
        int Pairs() const { return int(isbns.size() * systemIds.size()); }
    };

    FakeCalil();
    ~FakeCalil();
    FakeCalil(const FakeCalil&) = delete;
    FakeCalil& operator=(const FakeCalil&) = delete;

    QString baseUrl() const { return server_.baseUrl(); }

    // Holdings: a record page and the status of each building.
    void Hold(const QString& isbn, const QString& systemId, const QString& reserveUrl,
              const QMap<QString, QString>& buildings);
    // A pair answered with this status instead ("Error", "Maintenance").
    void SetStatus(const QString& isbn, const QString& systemId, const QString& status);
    // How many answers of its session a pair stays "Running" (default 1:
    // running at the start, done at the first poll); per pair, or for all.
    void SetRunningAnswers(int answers);
    void SetRunningAnswers(const QString& isbn, const QString& systemId, int answers);
    // Done pairs say "Cache" instead of "OK".
    void SetDoneStatus(const QString& status);
    // Wraps every answer as JSONP, whatever the request asked for.
    void SetAlwaysJsonp(bool jsonp);
    // Answers every later /check request with this HTTP status (0: normally),
    // with a Retry-After header when one is given.
    void FailChecksWithStatus(int status, const QString& retryAfter = QString());
    // Answers the next requests to `path` ("/check" or "/library") with
    // these statuses in turn (0: normally), then as before.
    void AnswerBusy(const QString& path, const QList<int>& statuses, const QString& retryAfter = QString());
    // Holds every /check answer after the first `answers` until Release().
    void HoldAnswersAfter(int answers);
    void Release();
    // Every /check answer leaves this long after its request came: the
    // round trip of a server far away.
    void SetAnswerDelay(std::chrono::milliseconds delay);

    // Answers a /library request that carries another key than kAppKey with
    // this HTTP status (0: every key is served, the default).
    void RefuseOtherKeys(int status);

    // /library: one building of a system.
    void AddBuilding(const QString& prefecture, const QString& systemId, const QString& systemName,
                     const QString& formal, bool primary);

    std::vector<Request> checkRequests() const;
    int checkRequestCount() const;
    // /check requests the fake answered in full, not with an error status.
    int answeredCheckCount() const;
    bool WaitForCheckRequests(int count, std::chrono::milliseconds timeout) const;
    // The prefectures /library was asked for, in order.
    QStringList libraryRequests() const;

private:
    struct Pair
    {
        QString isbn;
        QString systemId;
    };
    struct Session
    {
        std::vector<Pair> pairs;
        int answers = 0;
    };

    void AnswerCheck(const httplib::Request& request, httplib::Response& response);
    void AnswerLibrary(const httplib::Request& request, httplib::Response& response);
    QByteArray SessionAnswer(const QString& id, Session& session) const;
    // The status a request to `path` gets now; 0: answer normally.
    int StatusFor(const QString& path);
    void Refuse(int status, httplib::Response& response) const;
    QString Key(const QString& isbn, const QString& systemId) const { return isbn + u'\t' + systemId; }

    LoopbackServer server_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    QHash<QString, QByteArray> holdings_; // pair key -> its done JSON object
    QHash<QString, QString> statuses_;
    QHash<QString, int> runningFor_;
    int runningAnswers_ = 1;
    QString doneStatus_ = QStringLiteral("OK");
    bool alwaysJsonp_ = false;
    int failStatus_ = 0;
    int otherKeyStatus_ = 0;
    QHash<QString, QList<int>> busy_; // path -> statuses still to answer
    QString retryAfter_;
    int holdAfter_ = -1;
    std::chrono::milliseconds answerDelay_{0};
    int answered_ = 0;
    bool stopping_ = false;
    QHash<QString, Session> sessions_;
    int nextSession_ = 1;
    QMap<QString, QByteArray> buildings_; // prefecture -> JSON objects, comma-separated
    std::vector<Request> requests_;
    QStringList libraryRequests_;
};
