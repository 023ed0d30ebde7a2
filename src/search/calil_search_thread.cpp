#include "search/calil_search_thread.h"

#include "calil/calil_budget.h"
#include "calil/calil_check_answer.h"
#include "calil/calil_error.h"
#include "pacing/service_clock.h"
#include "calil/calil_library_fetch.h"
#include "calil/calil_manners.h"
#include "calil/calil_system_id.h"
#include "calil/calil_urls.h"
#include "libraries/http_client.h"
#include "search/main_thread_call.h"
#include "search/search_driver.h"
#include "util/error.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

using TPairKey = std::pair<QString, QString>; // ISBN as sent, system id

QString RequestFailure(const QString& reason) { return QStringLiteral("カーリルへの問い合わせに失敗しました: ") + reason; }

const QString kNoResult = QStringLiteral("カーリルからこの本の結果が返りませんでした");

} // namespace

struct TCalilSearchThread::TSession
{
    TCalilBlock block; // what its start asks
    bool started = false;
    QString id;        // Calil's name for it, once started
    QList<TPairKey> pending;
    qint64 startedAtMs = 0;
    // Its next request goes no sooner: the start at once, a poll the
    // interval after the last answer, a request Calil was too busy for when
    // Calil asks.
    qint64 nextAtMs = 0;
    // How often the request of the moment (the start, or the next poll)
    // was sent.
    int tries = 0;
    std::optional<qint64> turnAtMs;
    std::optional<THttpClient::TRequestId> underWay;

    bool Over() const { return pending.isEmpty() && !underWay; }
};

TCalilSearchThread::TCalilSearchThread(TSearchDriver& driver, const TProxySettings& proxy)
    : TSearchWorker(driver, proxy)
{
}

TCalilSearchThread::~TCalilSearchThread() = default;

void TCalilSearchThread::SetParameters(const QStringList& isbns, std::vector<TCalilLibrary> libraries,
                                       TCalilSearchSettings settings)
{
    isbns_ = isbns;
    libraries_ = std::move(libraries);
    settings_ = std::move(settings);
    if (!settings_.clock)
        settings_.clock = std::make_shared<TServiceClock>();
}

QString TCalilSearchThread::WaitingNotice(qint64 resumeAtMs)
{
    // The minute it will be going again, not the one it is still waiting in.
    constexpr qint64 kMinuteMs = 60 * 1000;
    const qint64 roundedUp = (resumeAtMs + kMinuteMs - 1) / kMinuteMs * kMinuteMs;
    const QString time = QDateTime::fromMSecsSinceEpoch(roundedUp).toLocalTime().toString(QStringLiteral("HH:mm"));
    return QStringLiteral("カーリルの上限のため %1 まで待機中").arg(time);
}

void TCalilSearchThread::Search(THttpClient& client)
{
    // Each book is asked once, in the order of the list; a key listed twice
    // gets its answer twice, as from a catalogue.
    QStringList asked;
    for (const QString& isbn : std::as_const(isbns_)) {
        if (occurrences_[isbn]++ == 0 && !isbn.isEmpty())
            asked.append(isbn);
    }
    for (const TCalilLibrary& library : libraries_)
        namesOf_[library.systemId].append(library.name);
    // A key with nothing to ask about is held nowhere.
    if (occurrences_.contains(QString())) {
        std::vector<TPair> empty;
        for (auto systemId = namesOf_.keyBegin(); systemId != namesOf_.keyEnd(); ++systemId)
            empty.push_back({QString(), *systemId, TLibraryAnswer{}});
        Deliver(empty);
    }
    // What a system is asked: the books some library of it still wants.
    const auto askedOf = [&](const QString& systemId) {
        QStringList isbns;
        for (const QString& isbn : std::as_const(asked))
            if (SystemWants(systemId, isbn))
                isbns.append(isbn);
        return isbns;
    };
    const auto allPairsOf = [&](const QString& systemId) {
        QList<TPairKey> pairs;
        for (const QString& isbn : askedOf(systemId))
            pairs.append({isbn, systemId});
        return pairs;
    };

    if (settings_.appKey.isEmpty()) {
        QStringList names;
        QList<TPairKey> pairs;
        for (auto systemId = namesOf_.keyBegin(); systemId != namesOf_.keyEnd(); ++systemId) {
            names.append(namesOf_.value(*systemId));
            pairs.append(allPairsOf(*systemId));
        }
        Fail(pairs,
             QStringLiteral("カーリルのアプリケーションキーが設定されていないため、次の図書館を検索できません: ")
                 + names.join(QStringLiteral("、")),
             true);
        return;
    }

    // Its notices go through ShowNotice, like the budget's, so that neither
    // is left standing when the other changes.
    caller_.emplace(CalilManners(settings_.baseUrl), settings_.clock, [this] { return isInterruptionRequested(); },
                    [this](const QString& text) { ShowNotice(text); });
    ConfirmSystemIds(client);
    namesOf_.clear();
    QStringList systems;
    QList<TPairKey> unusable;
    for (const TCalilLibrary& library : libraries_) {
        namesOf_[library.systemId].append(library.name);
        if (!IsValidCalilSystemId(library.systemId))
            unusable.append(allPairsOf(library.systemId));
        else if (!systems.contains(library.systemId))
            systems.append(library.systemId);
    }
    if (!unusable.isEmpty())
        Fail(unusable, QStringLiteral("カーリルの図書館IDが正しくありません"), true);

    // Systems that want the same books share sessions.
    QMap<QStringList, QStringList> systemsByBooks;
    for (const QString& systemId : std::as_const(systems))
        systemsByBooks[askedOf(systemId)].append(systemId);
    for (auto group = systemsByBooks.cbegin(); group != systemsByBooks.cend(); ++group) {
        for (const TCalilBlock& block : PlanCalilSessions(group.key(), group.value()))
            queue_.push_back(block);
    }
    budget_ = std::make_unique<TCalilBudget>(CalilBudgetFile(settings_.cacheFolder),
                                             settings_.appKey, settings_.clock);
    const TServiceClock& clock = *settings_.clock;
    const auto stopped = [this] { return isInterruptionRequested(); };

    // While the budget holds the next session back, the budget (a file every
    // running copy shares) is asked again when that time has come or a
    // session has closed, not at every nap.
    std::optional<qint64> heldUntil;
    size_t openWhenHeld = 0;
    while (!isInterruptionRequested()) {
        if (!heldUntil || clock.NowMs() >= *heldUntil || sessions_.size() < openWhenHeld) {
            heldUntil.reset();
            if (OpenSessions() && !queue_.empty()) {
                try {
                    heldUntil = budget_->TimeWhenLeft(queue_.front().Cost());
                    openWhenHeld = sessions_.size();
                } catch (const CalilBudgetError& error) {
                    FailQueued(error.message());
                }
            }
        }
        if (isInterruptionRequested() || (queue_.empty() && sessions_.empty()))
            break;
        SendDue(client);
        const qint64 budgetAt = heldUntil.value_or(std::numeric_limits<qint64>::max());
        ShowNotice(CurrentNotice(budgetAt));
        qint64 wakeAt = budgetAt;
        for (const auto& session : sessions_) {
            if (!session->underWay && !session->pending.isEmpty())
                wakeAt = std::min(wakeAt, session->turnAtMs.value_or(NextAtMs(*session)));
        }
        if (client.RequestsUnderWay() > 0) {
            // Short naps while requests are under way: a stop is seen at
            // once, and a session due meanwhile is not held up.
            constexpr qint64 kNapMs = 20;
            const qint64 leftMs = std::min<qint64>(wakeAt - clock.NowMs(), kCalilPollIntervalMs);
            const qint64 napMs = std::clamp<qint64>(clock.RealMsFor(leftMs), 0, kNapMs);
            const std::vector<THttpClient::TEnded> ended = client.TakeEnded(std::chrono::milliseconds(napMs));
            // Taken in the order of the sessions, as one request after the
            // other would have been.
            for (const auto& session : sessions_) {
                for (const THttpClient::TEnded& end : ended) {
                    if (session->underWay == end.id)
                        Ended(*session, end);
                }
            }
        } else if (!clock.WaitUntil(wakeAt, stopped)) {
            break;
        }
        std::erase_if(sessions_, [](const auto& session) { return session->Over(); });
    }
    // A stop never cuts a request short: what is under way ends as it
    // would, and its answer is dropped.
    while (client.RequestsUnderWay() > 0)
        client.TakeEnded(std::chrono::milliseconds(1000));
    ShowNotice(QString());
}

void TCalilSearchThread::ConfirmSystemIds(THttpClient& client)
{
    const TCalilLibraryCache cache(settings_.cacheFolder);
    for (TCalilLibrary& library : libraries_) {
        if (library.systemNameToConfirm.isEmpty() || isInterruptionRequested())
            continue;
        std::optional<std::vector<TCalilSystem>> systems = cache.Read(library.prefecture);
        if (!systems) {
            try {
                systems = FetchCalilLibraries(client, *caller_, settings_.appKey, library.prefecture, cache);
            } catch (const QuillmoorError&) {
                continue; // the presumed id is asked then
            }
        }
        for (const TCalilSystem& system : *systems) {
            if (system.systemName == library.systemNameToConfirm) {
                library.systemId = system.systemId;
                break;
            }
        }
    }
}

bool TCalilSearchThread::OpenSessions()
{
    while (!queue_.empty() && int(sessions_.size()) < kMaxOpenSessions && !isInterruptionRequested()) {
        TCalilBlock next = queue_.front();
        TCalilBlock taken;
        std::vector<TCalilBlock> rest;
        // What is left of the budget is sent at once when nothing else runs;
        // beside running sessions only whole sessions start, so that the
        // budget does not crumble into sessions of a book or two.
        const bool partAllowed = sessions_.empty();
        try {
            budget_->Spend([&](int left) {
                const int allowed = left >= next.Cost() || (partAllowed && left >= next.systemIds.size()) ? left : 0;
                taken = TakeWithin(next, allowed, rest);
                return taken.Cost();
            });
        } catch (const CalilBudgetError& error) {
            FailQueued(error.message());
            return false;
        }
        if (taken.IsEmpty())
            return true; // held back by the budget
        queue_.pop_front();
        for (auto block = rest.rbegin(); block != rest.rend(); ++block)
            queue_.push_front(*block);
        auto session = std::make_unique<TSession>();
        session->block = taken;
        for (const QString& isbn : taken.isbns) {
            for (const QString& systemId : taken.systemIds)
                session->pending.append({isbn, systemId});
        }
        session->nextAtMs = settings_.clock->NowMs();
        sessions_.push_back(std::move(session));
    }
    return false;
}

void TCalilSearchThread::SendDue(THttpClient& client)
{
    for (const auto& owned : sessions_) {
        TSession& session = *owned;
        if (isInterruptionRequested())
            return;
        if (session.underWay || session.pending.isEmpty() || NextAtMs(session) > settings_.clock->NowMs())
            continue;
        if (!session.turnAtMs) {
            // Calil may have counted a start it answered as busy: asking
            // again spends the pairs again, and waits for the budget like
            // any other start when it cannot.
            if (!session.started && session.tries > 0) {
                try {
                    if (!SpendWhole(session.block.Cost())) {
                        queue_.push_front(session.block);
                        session.pending.clear();
                        continue;
                    }
                } catch (const CalilBudgetError& error) {
                    FailQueued(error.message(), session.pending);
                    session.pending.clear();
                    continue;
                }
            }
            session.turnAtMs = caller_->TakeTurn();
        }
        if (*session.turnAtMs > settings_.clock->NowMs())
            continue;
        const QString url = session.started
                                ? CalilPollUrl(settings_.baseUrl, settings_.appKey, session.id)
                                : CalilCheckUrl(settings_.baseUrl, settings_.appKey, session.block.isbns,
                                                session.block.systemIds);
        session.turnAtMs.reset();
        ++session.tries;
        session.underWay = client.BeginGet(url);
    }
}

void TCalilSearchThread::Ended(TSession& session, const THttpClient::TEnded& ended)
{
    session.underWay.reset();
    if (isInterruptionRequested()) {
        session.pending.clear();
        return;
    }
    TCalilCheckAnswer answer;
    try {
        if (ended.error)
            std::rethrow_exception(ended.error);
        answer = ParseCalilCheckAnswer(ended.body);
    } catch (const HttpError& error) {
        if (const std::optional<qint64> retryAt = caller_->RetryAt(error, session.tries)) {
            // Busy is Calil's word for every session of ours: none asks
            // before then.
            session.nextAtMs = *retryAt;
            busyUntilMs_ = std::max(busyUntilMs_, *retryAt);
            return;
        }
        if (!isInterruptionRequested())
            Fail(session.pending, RequestFailure(error.message()), true, FailureKindOf(error));
        session.pending.clear();
        return;
    } catch (const QuillmoorError& error) {
        Fail(session.pending, RequestFailure(error.message()), true, FailureKindOf(error));
        session.pending.clear();
        return;
    }
    session.tries = 0;
    if (!session.started) {
        session.started = true;
        session.id = answer.session;
        session.startedAtMs = settings_.clock->NowMs();
    }
    if (!Take(answer, session))
        session.pending.clear();
}

qint64 TCalilSearchThread::NextAtMs(const TSession& session) const
{
    return std::max(session.nextAtMs, busyUntilMs_);
}

QString TCalilSearchThread::CurrentNotice(qint64 budgetAtMs) const
{
    // A busy Calil is told first: it holds back what runs, the budget only
    // what is still to start.
    if (busyUntilMs_ > settings_.clock->NowMs())
        return TPoliteCaller::WaitingNotice(kCalilServiceName, busyUntilMs_);
    if (budgetAtMs != std::numeric_limits<qint64>::max())
        return WaitingNotice(budgetAtMs);
    return QString();
}

bool TCalilSearchThread::Take(const TCalilCheckAnswer& answer, TSession& session)
{
    std::vector<TPair> done;
    QStringList failedLibraries;
    QList<TPairKey> waiting;
    for (const TPairKey& pair : std::as_const(session.pending)) {
        const TCalilPairState* state = answer.Find(pair.first, pair.second);
        if (state == nullptr || state->running) {
            waiting.append(pair);
            continue;
        }
        done.push_back({pair.first, pair.second, state->answer});
        if (state->answer.IsFailure()) {
            for (const QString& name : namesOf_.value(pair.second)) {
                if (!failedLibraries.contains(name))
                    failedLibraries.append(name);
            }
        }
    }
    Deliver(done);
    if (!failedLibraries.isEmpty() && !isInterruptionRequested()) {
        Driver().ReportLookupFailure(*this, kSourceName,
                                     QStringLiteral("カーリルが次の図書館の蔵書を確認できませんでした: ")
                                         + failedLibraries.join(QStringLiteral("、")));
    }
    session.pending = waiting;
    if (waiting.isEmpty())
        return false;
    // Done by Calil's word, or no way to ask again: what is left has no
    // answer coming.
    if (!answer.more || session.id.isEmpty()) {
        Fail(waiting, kNoResult, false);
        session.pending.clear();
        return false;
    }
    const qint64 now = settings_.clock->NowMs();
    if (now - session.startedAtMs >= kCalilSessionLimitMs) {
        // Told once a search: every session of a Calil that hangs would
        // otherwise say the same.
        Fail(waiting, kUnfinished, !std::exchange(toldUnfinished_, true));
        session.pending.clear();
        return false;
    }
    // Counted from the answer, so that two requests of a session never come
    // closer than the interval, however long one took.
    session.nextAtMs = now + kCalilPollIntervalMs;
    return true;
}

bool TCalilSearchThread::SpendWhole(int cost)
{
    return budget_->Spend([cost](int left) { return left >= cost ? cost : 0; }) == cost;
}

void TCalilSearchThread::FailQueued(const QString& message, QList<TPairKey> pairs)
{
    for (const TCalilBlock& block : queue_) {
        for (const QString& isbn : block.isbns) {
            for (const QString& systemId : block.systemIds)
                pairs.append({isbn, systemId});
        }
    }
    queue_.clear();
    Fail(pairs, message, true);
}

void TCalilSearchThread::Fail(const QList<TPairKey>& pairs, const QString& message, bool report,
                              TLookupFailureKind kind)
{
    if (report && !isInterruptionRequested())
        Driver().ReportLookupFailure(*this, kSourceName, message, kind);
    std::vector<TPair> failed;
    for (const TPairKey& pair : pairs)
        failed.push_back({pair.first, pair.second, TLibraryAnswer::Failure(message)});
    Deliver(failed);
}

void TCalilSearchThread::Deliver(const std::vector<TPair>& pairs)
{
    if (pairs.empty() || isInterruptionRequested())
        return;
    CallOnMainThread(&Driver(), [&] {
        for (const TPair& pair : pairs) {
            for (const QString& name : namesOf_.value(pair.systemId)) {
                const auto library = std::find_if(libraries_.cbegin(), libraries_.cend(),
                                                  [&name](const TCalilLibrary& l) { return l.name == name; });
                if (library != libraries_.cend() && !library->Wants(pair.isbn))
                    continue; // known already, delivered by whoever knew it
                for (int i = 0; i < occurrences_.value(pair.isbn); ++i) {
                    // Stopped while this call waited to be served.
                    if (isInterruptionRequested())
                        return;
                    Driver().DeliverLibraryAnswer(pair.isbn, pair.answer, name);
                }
            }
        }
    });
}

bool TCalilSearchThread::SystemWants(const QString& systemId, const QString& isbn) const
{
    return std::any_of(libraries_.cbegin(), libraries_.cend(), [&](const TCalilLibrary& library) {
        return library.systemId == systemId && library.Wants(isbn);
    });
}

void TCalilSearchThread::ShowNotice(const QString& text)
{
    if (text == notice_)
        return;
    notice_ = text;
    Driver().ShowSearchNotice(text);
}
