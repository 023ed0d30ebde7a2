#pragma once

#include "search/lookup_failure_kind.h"

#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QThread;
class TSearchFrontEnd;
class TSearchReach;
struct TCatalogueErrorChoice;

// Lookup failures on their way to the user, shown one at a time. The
// worker that met a failure waits until the user has answered it; failures
// that arrive meanwhile queue up instead of piling boxes on top of each
// other, and each is looked at again when its turn comes: after the user
// has stopped the search or silenced that library it passes without a box.
//
// Without a network every source fails, each with a box of its own. So a
// failure that never got to its host is held back while no request of the
// search has got to one: once some request does, what was held goes out as
// it would have; once every running worker has met such a failure, the
// first failure held stands for all of them in one message that the
// network is down, and the others, and those of that kind that follow while
// nothing is reached, pass without a word (their cells still read エラー).
class TFailureReports final
{
public:
    // `runningWorkers`: the workers of the search that have not ended.
    TFailureReports(TSearchFrontEnd& frontEnd, std::function<void()> cancelSearch,
                    std::function<std::vector<const QThread*>()> runningWorkers);
    ~TFailureReports();

    // On the worker's thread: hands the failure to the main thread (the
    // thread of `context`) and returns when the user has answered it or it
    // was let pass.
    void Report(QObject* context, const QThread& worker, const QString& sourceName, const QString& message,
                TLookupFailureKind kind);
    // On the main thread: a failure of a source that is silent in the window
    // (only the command line tells of it). Nobody waits for it.
    void ReportQuiet(const QThread& worker, const QString& sourceName, const QString& message,
                     TLookupFailureKind kind);

    // A new search: every library may show its failures again, and nothing
    // is known of the network.
    void StartSearch(std::shared_ptr<TSearchReach> reach);
    // Some request of the search got to its host: what was held goes out.
    void HostReached();
    // A worker of the search has ended: the others may be all that is left.
    void WorkerFinished() { DecideNetwork(); }
    // The search was stopped: what was held passes without a word.
    void SearchStopped();
    // Closing: the box goes, every waiting worker goes on, later failures
    // pass at once.
    void ReleaseAll();

private:
    struct TPending
    {
        const QThread* worker;
        QString sourceName;
        QString message;
        TLookupFailureKind kind = TLookupFailureKind::Other;
        // Null for a quiet failure: nobody waits for it.
        std::shared_ptr<std::promise<void>> answered;
        // The one message for a search without a network.
        bool networkDown = false;
    };

    void Admit(TPending pending);
    // Out to the user as it comes: a box in its turn, or a quiet line.
    void Tell(TPending pending);
    static void Pass(TPending& pending);
    void DecideNetwork();
    void ShowNext();
    bool PassesWithoutBox(const TPending& pending) const;
    void Answered(TCatalogueErrorChoice choice);

    TSearchFrontEnd& frontEnd_;
    std::function<void()> cancelSearch_;
    std::function<std::vector<const QThread*>()> runningWorkers_;
    std::deque<TPending> queue_;
    std::optional<TPending> shown_;
    QSet<QString> silenced_;
    bool closing_ = false;
    bool showingNext_ = false;

    // This search's view of the network.
    std::shared_ptr<TSearchReach> reach_;
    std::deque<TPending> held_;
    QSet<const QThread*> unreached_; // workers that met a failure that never got to its host
    bool networkDownTold_ = false;
};
