#pragma once

#include "calil/calil_session_plan.h"
#include "libraries/http_client.h"
#include "pacing/polite_caller.h"
#include "results/library_answer.h"
#include "search/lookup_failure_kind.h"
#include "search/search_worker.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class TCalilBudget;
struct TCalilCheckAnswer;
class TServiceClock;

// Calil asks for at least this long between two requests of one session.
inline constexpr qint64 kCalilPollIntervalMs = 2000;
// A session still running this long after it started is given up: Calil
// has never needed more than seconds, and one that never ends must not keep
// a search going for ever.
inline constexpr qint64 kCalilSessionLimitMs = 5LL * 60 * 1000;

// A library asked through Calil.
struct TCalilLibrary
{
    QString name;
    QString systemId;
    // A built-in whose id is presumed: Calil's list of its prefecture
    // confirms the id by this system name before the search.
    QString prefecture;
    QString systemNameToConfirm;
    // The ISBNs of the search to ask for this library; all when unset (the
    // others are known already).
    std::optional<QSet<QString>> onlyIsbns;

    bool Wants(const QString& isbn) const { return !onlyIsbns || onlyIsbns->contains(isbn); }
};

// Where and under which rules Calil is asked.
struct TCalilSearchSettings
{
    QString appKey;
    QString baseUrl;
    // The library lists and the hourly count live here.
    QString cacheFolder;
    std::shared_ptr<const TServiceClock> clock;
};

// Asks Calil about every ISBN in every library that goes through Calil: one
// worker for all of them. It packs the ISBN x system pairs into sessions of
// at most 100, starts as many as the hourly budget allows (at most
// kMaxOpenSessions at once), polls each session no sooner than 2 s after its
// last answer until Calil says it is done, and delivers every pair as it
// completes, through the same path as the catalogue workers. The sessions
// run side by side: each has at most one request under way, and the
// requests of all of them are in flight together on the worker's client, so
// that ten sessions take the time of one. When the budget is spent it says
// until when it waits, keeps polling what runs, and goes on when requests
// are free again; when the count cannot be kept where every running copy
// sees it, what is still to be asked fails, told once. Every request goes
// through a polite caller: a busy Calil (429, 503) is waited for, by every
// session, and asked again, and a start asked again counts toward the hour
// again. A failed request is reported once and every pair it
// carried is delivered as a failure; so are the pairs of a session that
// still runs after kCalilSessionLimitMs. A stop sends nothing more; the
// requests under way are let finish, as every worker's are, and their
// answers dropped.
class TCalilSearchThread final : public TSearchWorker
{
    Q_OBJECT

public:
    // How the user knows the source in failure reports.
    static inline const QString kSourceName = QStringLiteral("カーリル");
    // The reason of the pairs of a session given up.
    static inline const QString kUnfinished = QStringLiteral("カーリルの応答が終わりませんでした");
    // Sessions open at once, and so requests in flight at once: enough to
    // run a search in parallel, few enough to stay polite.
    static constexpr int kMaxOpenSessions = 10;

    TCalilSearchThread(TSearchDriver& driver, const TProxySettings& proxy);
    ~TCalilSearchThread() override;

    // Called before the thread starts.
    void SetParameters(const QStringList& isbns, std::vector<TCalilLibrary> libraries,
                       TCalilSearchSettings settings);

    // The text shown while the budget holds the search back.
    static QString WaitingNotice(qint64 resumeAtMs);

private:
    struct TPair
    {
        QString isbn;
        QString systemId;
        TLibraryAnswer answer;
    };
    struct TSession;

    void Search(THttpClient& client) override;
    void ConfirmSystemIds(THttpClient& client);
    // Opens sessions for what the budget allows; true when it holds the
    // next one back.
    bool OpenSessions();
    // Sends the request of every session whose time has come.
    void SendDue(THttpClient& client);
    // Takes the end of a session's request.
    void Ended(TSession& session, const THttpClient::TEnded& ended);
    // Spends the whole cost or nothing.
    bool SpendWhole(int cost);
    // Takes what the answer completes; false when the session is over.
    bool Take(const TCalilCheckAnswer& answer, TSession& session);
    // When the session's next request may go.
    qint64 NextAtMs(const TSession& session) const;
    // Whether someone must be told that Calil or the budget holds the
    // search back, and until when.
    QString CurrentNotice(qint64 budgetAtMs) const;
    void Fail(const QList<std::pair<QString, QString>>& pairs, const QString& message, bool report,
              TLookupFailureKind kind = TLookupFailureKind::Other);
    // The budget cannot be kept: nothing more is started, and every pair
    // still to be asked fails, with these, under one report.
    void FailQueued(const QString& message, QList<std::pair<QString, QString>> pairs = {});
    void Deliver(const std::vector<TPair>& pairs);
    void ShowNotice(const QString& text);
    // Whether some library of the system wants the ISBN asked.
    bool SystemWants(const QString& systemId, const QString& isbn) const;

    QStringList isbns_;
    std::vector<TCalilLibrary> libraries_;
    TCalilSearchSettings settings_;

    // During the search.
    QHash<QString, int> occurrences_;      // search key -> times in the list
    QHash<QString, QStringList> namesOf_;  // system id -> library names
    std::deque<TCalilBlock> queue_;
    std::vector<std::unique_ptr<TSession>> sessions_;
    std::unique_ptr<TCalilBudget> budget_;
    std::optional<TPoliteCaller> caller_;
    QString notice_;
    qint64 busyUntilMs_ = 0; // Calil answered busy: nothing is sent before
    bool toldUnfinished_ = false;
};
