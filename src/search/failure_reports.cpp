/*
 * Collects the failures that search workers report and shows them one at a time. Report makes the
 * worker wait on a future until its box is answered, passed over or released. ReportQuiet carries
 * no promise and goes straight to the quiet display. While no host has yet been reached,
 * unreachable failures are held back. They are told normally once some host is reached. If instead
 * every running worker has failed to reach its host, a single network-down report speaks for all
 * of them. Boxes from stopped workers or silenced sources, and every box once closing, are passed
 * without being shown, which releases their workers.
 */
#include "search/failure_reports.h"

#include "search/main_thread_call.h"
#include "search/search_front_end.h"
#include "search/search_reach.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>

TFailureReports::TFailureReports(TSearchFrontEnd& frontEnd, std::function<void()> cancelSearch,
                                 std::function<std::vector<const QThread*>()> runningWorkers)
    : frontEnd_(frontEnd), cancelSearch_(std::move(cancelSearch)), runningWorkers_(std::move(runningWorkers))
{
}

TFailureReports::~TFailureReports() { ReleaseAll(); }

void TFailureReports::Report(QObject* context, const QThread& worker, const QString& sourceName,
                             const QString& message, TLookupFailureKind kind)
{
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> seen = answered->get_future();
    CallOnMainThread(context, [&] { Admit({&worker, sourceName, message, kind, answered}); });
    // The worker stays blocked here until set_value is called on its promise: by Answered, by
    // Pass, or by ReleaseAll.
    seen.wait();
}

void TFailureReports::ReportQuiet(const QThread& worker, const QString& sourceName, const QString& message,
                                  TLookupFailureKind kind)
{
    // With no promise there is nothing to wait for, and Tell shows it quietly instead of queueing
    // a box.
    Admit({&worker, sourceName, message, kind, nullptr});
}

void TFailureReports::StartSearch(std::shared_ptr<TSearchReach> reach)
{
    // An earlier search let go of what it held when it stopped; should one
    // still hold something, its worker must not wait for ever.
    SearchStopped();
    // Silenced sources and the network state belong to a single search.
    silenced_.clear();
    reach_ = std::move(reach);
    unreached_.clear();
    networkDownTold_ = false;
}

void TFailureReports::HostReached()
{
    // Held failures are released only after the reach says some host was reached.
    if (!reach_ || !reach_->Reached())
        return;
    std::deque<TPending> held;
    // Swapping first lets Tell run while held_ is already empty.
    held.swap(held_);
    for (TPending& pending : held)
        Tell(std::move(pending));
}

void TFailureReports::SearchStopped()
{
    for (TPending& pending : held_)
        Pass(pending);
    held_.clear();
}

void TFailureReports::ReleaseAll()
{
    // From now on, Admit and ShowNext pass every report at once.
    closing_ = true;
    SearchStopped();
    if (shown_) {
        shown_->answered->set_value();
        shown_.reset();
        frontEnd_.DismissCatalogueError();
    }
    for (TPending& pending : queue_)
        pending.answered->set_value();
    queue_.clear();
}

void TFailureReports::Admit(TPending pending)
{
    if (closing_ || pending.worker->isInterruptionRequested()) {
        Pass(pending);
        return;
    }
    if (pending.kind == TLookupFailureKind::Unreachable && reach_ && !reach_->Reached()) {
        unreached_.insert(pending.worker);
        // Once the network-down report is out, every later unreachable failure passes without a
        // word.
        if (networkDownTold_) {
            Pass(pending);
            return;
        }
        held_.push_back(std::move(pending));
        DecideNetwork();
        return;
    }
    Tell(std::move(pending));
}

void TFailureReports::Tell(TPending pending)
{
    if (!pending.answered) {
        frontEnd_.ShowQuietFailure(pending.sourceName, pending.message);
        return;
    }
    queue_.push_back(std::move(pending));
    ShowNext();
}

void TFailureReports::Pass(TPending& pending)
{
    if (pending.answered)
        pending.answered->set_value();
}

void TFailureReports::DecideNetwork()
{
    if (held_.empty() || networkDownTold_)
        return;
    if (reach_->Reached()) {
        HostReached();
        return;
    }
    // A worker still on its way may yet reach its host: one dead catalogue
    // among others is that library's trouble, not the network's.
    for (const QThread* worker : runningWorkers_()) {
        if (!unreached_.contains(worker))
            return;
    }
    networkDownTold_ = true;
    reach_->DeclareNetworkDown();
    // The first failure that would have had a box speaks for all; with
    // none, only the command line has something to say.
    const auto boxed = std::find_if(held_.begin(), held_.end(), [](const TPending& p) { return p.answered != nullptr; });
    // For example, if a quiet failure Q was held before a boxed failure B, the network-down box
    // shows B's source and message, and Q is only released.
    const TPending& first = boxed != held_.end() ? *boxed : held_.front();
    const QString firstFailure = first.sourceName + QStringLiteral(": ") + first.message;
    std::optional<TPending> box;
    if (boxed != held_.end()) {
        box = std::move(*boxed);
        box->networkDown = true;
        box->message = firstFailure;
    } else {
        frontEnd_.ShowQuietNetworkDown(firstFailure);
    }
    for (TPending& pending : held_)
        Pass(pending); // the box's own was moved out
    held_.clear();
    if (box) {
        queue_.push_back(std::move(*box));
        ShowNext();
    }
}

void TFailureReports::ShowNext()
{
    // The command line answers at once, from inside ShowCatalogueError: the
    // loop then goes on with the next one instead of recursing.
    if (showingNext_)
        return;
    showingNext_ = true;
    // The guard clears the flag on every way out of the loop.
    const auto done = qScopeGuard([this] { showingNext_ = false; });
    while (!shown_ && !queue_.empty()) {
        TPending next = std::move(queue_.front());
        queue_.pop_front();
        // A silenced source is skipped only for catalogue errors; a network-down box is always
        // shown unless the search has stopped or the reports are closing.
        if (PassesWithoutBox(next)) {
            next.answered->set_value();
            continue;
        }
        shown_ = std::move(next);
        const auto answered = [this](TCatalogueErrorChoice choice) { Answered(choice); };
        if (shown_->networkDown)
            frontEnd_.ShowNetworkDown(shown_->message, answered);
        else
            frontEnd_.ShowCatalogueError(shown_->message, shown_->sourceName, answered);
    }
}

bool TFailureReports::PassesWithoutBox(const TPending& pending) const
{
    return closing_ || pending.worker->isInterruptionRequested()
           || (!pending.networkDown && silenced_.contains(pending.sourceName));
}

void TFailureReports::Answered(TCatalogueErrorChoice choice)
{
    if (!shown_)
        return; // dismissed meanwhile
    TPending answered = std::move(*shown_);
    shown_.reset();
    // Silencing applies to a catalogue source, never to the network-down box.
    if (choice.silenceLibrary && !answered.networkDown)
        silenced_.insert(answered.sourceName);
    if (choice.cancelSearch)
        cancelSearch_();
    answered.answered->set_value();
    // Only after one box is answered does the next queued box appear.
    ShowNext();
}
