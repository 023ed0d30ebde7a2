/*
 * Imitates a holdings service with two endpoints on a loopback server: /check starts or polls a
 * session of ISBN and system-id pairs, and /library lists a prefecture's buildings. Tests script
 * answers with Hold, SetStatus and running counts, and steer the flow with refusals, an answer
 * delay and a hold gate. Every setter and handler works under mutex_, and changed_ wakes both held
 * handlers and WaitForCheckRequests. Check requests are logged with arrival and answer times. The
 * server starts in the constructor, and the destructor releases held handlers before stopping it.
 */
#include "support/fake_calil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <thread>

namespace {

QString Param(const httplib::Request& request, const char* name)
{
    // A missing parameter gives a null QString, so a missing callback counts as not "no" and the
    // answer is JSONP.
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

} // namespace

FakeCalil::FakeCalil() : server_(16)
{
    // The HTTP library takes this in seconds, so kept-alive idle connections close after one
    // second.
    server_.server().set_keep_alive_timeout(1);
    server_.server().Get("/check", [this](const httplib::Request& request, httplib::Response& response) {
        AnswerCheck(request, response);
    });
    server_.server().Get("/library", [this](const httplib::Request& request, httplib::Response& response) {
        AnswerLibrary(request, response);
    });
    server_.Start();
}

// stopping_ releases handlers held by HoldAnswersAfter before the server stops; a handler sleeping
// out the answer delay still sleeps to its time.
FakeCalil::~FakeCalil()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_.Stop();
}

// Stores the finished state of one pair as compact JSON, libkey mapping each building to its
// value; SessionAnswer parses it and adds the done status. Holding the same pair again replaces
// it.
void FakeCalil::Hold(const QString& isbn, const QString& systemId, const QString& reserveUrl,
                     const QMap<QString, QString>& buildings)
{
    QJsonObject libkey;
    for (auto building = buildings.cbegin(); building != buildings.cend(); ++building)
        libkey.insert(building.key(), building.value());
    const QJsonObject done{{QStringLiteral("libkey"), libkey}, {QStringLiteral("reserveurl"), reserveUrl}};
    std::lock_guard lock(mutex_);
    holdings_.insert(Key(isbn, systemId), QJsonDocument(done).toJson(QJsonDocument::Compact));
}

// Once the pair is no longer running, this status is shown in place of its held answer.
void FakeCalil::SetStatus(const QString& isbn, const QString& systemId, const QString& status)
{
    std::lock_guard lock(mutex_);
    statuses_.insert(Key(isbn, systemId), status);
}

// For the first `answers` answers of every session each pair shows Running, unless the pair has
// its own count.
void FakeCalil::SetRunningAnswers(int answers)
{
    std::lock_guard lock(mutex_);
    runningAnswers_ = answers;
}

// A pair's own count wins even when lower: global 3 and pair 0 make that pair done at the first
// answer while others still run.
void FakeCalil::SetRunningAnswers(const QString& isbn, const QString& systemId, int answers)
{
    std::lock_guard lock(mutex_);
    runningFor_.insert(Key(isbn, systemId), answers);
}

void FakeCalil::SetDoneStatus(const QString& status)
{
    std::lock_guard lock(mutex_);
    doneStatus_ = status;
}

// Wraps answers in callback(...) even when the request asked for plain JSON.
void FakeCalil::SetAlwaysJsonp(bool jsonp)
{
    std::lock_guard lock(mutex_);
    alwaysJsonp_ = jsonp;
}

// While status is nonzero every /check is refused with it, ahead of any queued busy status;
// /library is unaffected. retryAfter_ is shared with AnswerBusy, so the later call decides the
// header.
void FakeCalil::FailChecksWithStatus(int status, const QString& retryAfter)
{
    std::lock_guard lock(mutex_);
    failStatus_ = status;
    retryAfter_ = retryAfter;
}

// Replaces the queue for path; each request takes the next status, e.g. {503, 429} refuses the
// first two requests and answers the third; a 0 in the list lets that request through.
void FakeCalil::AnswerBusy(const QString& path, const QList<int>& statuses, const QString& retryAfter)
{
    std::lock_guard lock(mutex_);
    busy_[path] = statuses;
    retryAfter_ = retryAfter;
}

// Callers hold mutex_, since takeFirst changes busy_; an unknown path gets an empty list inserted
// and yields 0.
int FakeCalil::StatusFor(const QString& path)
{
    if (path == u"/check" && failStatus_ != 0)
        return failStatus_;
    QList<int>& statuses = busy_[path];
    return statuses.isEmpty() ? 0 : statuses.takeFirst();
}

// Reads retryAfter_, so it also runs under mutex_; the body is the same text whatever the status.
void FakeCalil::Refuse(int status, httplib::Response& response) const
{
    response.status = status;
    if (!retryAfter_.isEmpty())
        response.set_header("Retry-After", retryAfter_.toStdString());
    response.set_content("Service Unavailable", "text/plain");
}

// Applies only to /library: a request whose appkey differs from kAppKey gets this status, before
// any busy status.
void FakeCalil::RefuseOtherKeys(int status)
{
    std::lock_guard lock(mutex_);
    otherKeyStatus_ = status;
}

// Check answers are numbered in arrival order from 0 and pass while their number is below answers:
// 2 lets two through and holds the third until Release or destruction. Refused requests take no
// number. Notifying makes held handlers recheck a raised limit.
void FakeCalil::HoldAnswersAfter(int answers)
{
    {
        std::lock_guard lock(mutex_);
        holdAfter_ = answers;
    }
    changed_.notify_all();
}

// Counted from arrival, so time spent held counts toward it.
void FakeCalil::SetAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    answerDelay_ = delay;
}

// -1 turns the gate off; notify_all wakes every held handler.
void FakeCalil::Release()
{
    {
        std::lock_guard lock(mutex_);
        holdAfter_ = -1;
    }
    changed_.notify_all();
}

// city is systemName after the prefecture's length, e.g. "Aichi" and "AichiNagoya" give "Nagoya".
// Buildings are kept per prefecture as comma-joined JSON objects and wrapped in brackets when
// served.
void FakeCalil::AddBuilding(const QString& prefecture, const QString& systemId, const QString& systemName,
                            const QString& formal, bool primary)
{
    const QJsonObject building{{QStringLiteral("systemid"), systemId},
                               {QStringLiteral("systemname"), systemName},
                               {QStringLiteral("libkey"), formal},
                               {QStringLiteral("formal"), formal},
                               {QStringLiteral("short"), formal},
                               {QStringLiteral("pref"), prefecture},
                               {QStringLiteral("city"), systemName.mid(prefecture.size())},
                               {QStringLiteral("category"), QStringLiteral("MEDIUM")},
                               {QStringLiteral("primary"), primary},
                               {QStringLiteral("url_pc"), QStringLiteral("https://library.example/")}};
    std::lock_guard lock(mutex_);
    QByteArray& list = buildings_[prefecture];
    if (!list.isEmpty())
        list += ',';
    list += QJsonDocument(building).toJson(QJsonDocument::Compact);
}

std::vector<FakeCalil::Request> FakeCalil::checkRequests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int FakeCalil::checkRequestCount() const
{
    std::lock_guard lock(mutex_);
    return int(requests_.size());
}

int FakeCalil::answeredCheckCount() const
{
    std::lock_guard lock(mutex_);
    // Counts logged checks whose status is 200; refusals and unknown sessions record other
    // statuses.
    return int(std::count_if(requests_.begin(), requests_.end(), [](const Request& r) { return r.status == 200; }));
}

bool FakeCalil::WaitForCheckRequests(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // True once at least count checks, refused and held ones included, are logged; false on
    // timeout.
    return changed_.wait_for(lock, timeout, [&] { return int(requests_.size()) >= count; });
}

// The pref of every /library request, refused ones included.
QStringList FakeCalil::libraryRequests() const
{
    std::lock_guard lock(mutex_);
    return libraryRequests_;
}

void FakeCalil::AnswerCheck(const httplib::Request& request, httplib::Response& response)
{
    Request received;
    received.at = std::chrono::steady_clock::now();
    received.appKey = Param(request, "appkey");
    received.session = Param(request, "session");
    // A request without a session starts one; ISBNs and system ids are read only then, and polls
    // reuse the session's stored pairs.
    received.start = received.session.isEmpty();
    if (received.start) {
        received.isbns = Param(request, "isbn").split(u',', Qt::SkipEmptyParts);
        received.systemIds = Param(request, "systemid").split(u',', Qt::SkipEmptyParts);
    }
    const bool jsonp = Param(request, "callback") != u"no";

    std::unique_lock lock(mutex_);
    // The refusal is taken before a session is made, so a refused start creates no session and is
    // logged with the refusal status.
    const int refusal = StatusFor(QStringLiteral("/check"));
    if (refusal != 0)
        received.status = refusal;
    if (received.start && refusal == 0) {
        // The new id is "s" plus a counter; the pairs are every ISBN with every system, e.g. ISBNs
        // A,B and system X give (A,X) and (B,X).
        received.session = QStringLiteral("s%1").arg(nextSession_++);
        Session& session = sessions_[received.session];
        for (const QString& isbn : std::as_const(received.isbns)) {
            for (const QString& systemId : std::as_const(received.systemIds))
                session.pairs.push_back({isbn, systemId});
        }
    }
    const std::size_t index = requests_.size();
    // Logged and waiters notified before any wait, so tests see held requests too.
    requests_.push_back(received);
    changed_.notify_all();
    // The answer leaves after the delay, and is stamped when it does.
    const auto leave = [&] {
        const auto answerAt = received.at + answerDelay_;
        lock.unlock();
        std::this_thread::sleep_until(answerAt);
        lock.lock();
        requests_[index].answeredAt = std::chrono::steady_clock::now();
    };
    if (refusal != 0) {
        Refuse(refusal, response);
        leave();
        return;
    }
    // Only requests not refused take a number for the hold gate.
    const int order = answered_++;
    changed_.wait(lock, [&] { return stopping_ || holdAfter_ < 0 || order < holdAfter_; });
    QByteArray body;
    // A poll with an unknown session gets a plain-text 404 and is logged as 404.
    if (!sessions_.contains(received.session)) {
        requests_[index].status = 404;
        response.status = 404;
        body = "no such session";
    } else {
        body = SessionAnswer(received.session, sessions_[received.session]);
        // The wrapper name is always "callback", whatever the request passed.
        if (jsonp || alwaysJsonp_)
            body = "callback(" + body + ");";
    }
    leave();
    response.set_content(body.toStdString(), response.status == 404 ? "text/plain" : "application/json; charset=utf-8");
}

// Each call advances the session's answer count. Per pair, it shows Running while the count is
// below the running limit, then a SetStatus status, otherwise the held answer (empty libkey and
// reserveurl if none) with doneStatus_. With limit 1, answer 0 has continue 1 and answer 1 is done
// with continue 0.
QByteArray FakeCalil::SessionAnswer(const QString& id, Session& session) const
{
    const int answer = session.answers++;
    bool running = false;
    QJsonObject books;
    for (const Pair& pair : session.pairs) {
        const QString key = Key(pair.isbn, pair.systemId);
        QJsonObject state;
        if (answer < runningFor_.value(key, runningAnswers_)) {
            running = true;
            state = QJsonObject{{QStringLiteral("status"), QStringLiteral("Running")},
                                {QStringLiteral("reserveurl"), QString()}};
        } else if (statuses_.contains(key)) {
            state = QJsonObject{{QStringLiteral("status"), statuses_.value(key)}};
        } else {
            const QByteArray held = holdings_.value(key, R"({"libkey":{},"reserveurl":""})");
            state = QJsonDocument::fromJson(held).object();
            state.insert(QStringLiteral("status"), doneStatus_);
        }
        // States nest under each ISBN, so one ISBN asked of two systems gives one object with two
        // keys.
        QJsonObject systems = books.value(pair.isbn).toObject();
        systems.insert(pair.systemId, state);
        books.insert(pair.isbn, systems);
    }
    const QJsonObject root{{QStringLiteral("session"), id},
                           {QStringLiteral("continue"), running ? 1 : 0},
                           {QStringLiteral("books"), books}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void FakeCalil::AnswerLibrary(const httplib::Request& request, httplib::Response& response)
{
    const QString prefecture = Param(request, "pref");
    const bool jsonp = Param(request, "callback") != u"no";
    std::lock_guard lock(mutex_);
    // The prefecture is logged first, so refused requests are listed too; the appkey refusal comes
    // before any busy status.
    libraryRequests_.append(prefecture);
    if (otherKeyStatus_ != 0 && Param(request, "appkey") != kAppKey) {
        response.status = otherKeyStatus_;
        response.set_content("invalid appkey", "text/plain");
        return;
    }
    if (const int refusal = StatusFor(QStringLiteral("/library")); refusal != 0) {
        Refuse(refusal, response);
        return;
    }
    // An unknown prefecture gives "[]".
    QByteArray body = '[' + buildings_.value(prefecture) + ']';
    if (jsonp || alwaysJsonp_)
        body = "callback(" + body + ");";
    response.set_content(body.toStdString(), "application/json; charset=utf-8");
}
