#include "search/search_driver.h"

#include "pacing/service_clock.h"
#include "search/calil_search_thread.h"
#include "search/book_data_search_thread.h"
#include "search/cache_keys.h"
#include "config/app_config.h"
#include "config/cache_location.h"
#include "config/endpoints.h"
#include "books/isbn.h"
#include "libraries/library_list.h"
#include "results/other_editions.h"
#include "results/results_table.h"
#include "search/amazon_search_thread.h"
#include "search/cache_read_thread.h"
#include "search/edition_search_thread.h"
#include "search/library_search_thread.h"
#include "search/main_thread_call.h"
#include "search/search_front_end.h"
#include "search/search_list.h"
#include "search/search_reach.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <span>

struct TSearchDriver::TSourceStarts
{
    QStringList keys;
    TProxySettings proxy;
    TBookDataSource source = TBookDataSource::None;
    TBookDataSearchSettings bookData;
    QHash<QString, const TBaseLib*> catalogues;
    // The libraries asked through Calil that have something to ask, in the
    // search's order, and those whose keys the cache has not told yet.
    std::vector<TCalilLibrary> calil;
    QSet<QString> calilUnread;
    TCalilSearchSettings calilSettings;
    // Every library asked through Calil, as the editions are asked there.
    std::vector<TCalilLibrary> calilAll;
};

struct TSearchDriver::TEditionRound
{
    // The libraries of the search, in its order.
    QStringList libraries;
    TEditionSearchSettings settings;
    bool started = false;
    bool asking = false;
    // By a book's search key: the libraries it asks for its editions.
    QHash<QString, QStringList> wanting;
    // By an edition's search key: the books that have it (key, and the
    // edition's ISBN-13).
    QHash<QString, QList<std::pair<QString, QString>>> books;
    // By a book's search key: what its publisher names as related.
    QHash<QString, QStringList> related;
};

TSearchDriver::TSearchDriver(TAppConfig& config, TResultsTable& table, TSearchFrontEnd& frontEnd,
                             QObject* parent)
    : QObject(parent), config_(config), table_(table), frontEnd_(frontEnd),
      failureReports_(
          frontEnd, [this] { ActionIsbnSearchCancelExecute(); },
          [this] {
              std::vector<const QThread*> workers;
              for (const auto& worker : running_)
                  workers.push_back(worker.get());
              return workers;
          })
{
    flushTimer_.setInterval(2000);
    connect(&flushTimer_, &QTimer::timeout, this, &TSearchDriver::FlushCache);
}

TSearchDriver::~TSearchDriver() { Shutdown(); }

void TSearchDriver::ActionIsbnFindExecute(const QStringList& memoLines, TCacheSession::TReading reading)
{
    table_.SetGridRowCount(2);
    SetCommandState(false, false, true);

    // While this search is being set up, workers of a cancelled one may
    // report (the events processed below, the warning box); their last
    // report must not put the commands of this search back to rest.
    starting_ = true;
    const auto started = qScopeGuard([this] { starting_ = false; });
    const std::optional<QHash<QString, QStringList>> onlyAsked = std::exchange(onlyAskedNext_, std::nullopt);
    const auto toRest = [this] { SetCommandState(true, true, false); };

    // Let the new command states be painted before the list is built.
    QCoreApplication::processEvents();

    QStringList keys;
    try {
        keys = BuildSearchList(memoLines);
    } catch (...) {
        // Nothing was started: the commands must not stay in the searching
        // state with no search behind them.
        toRest();
        throw;
    }
    if (keys.isEmpty()) {
        toRest();
        return;
    }
    table_.SetIsbnList(keys);
    TBookDataSource source = sourceOverride_.value_or(config_.GetBookDataSource());
    table_.SetBookDataSource(source);

    // Only the bookseller needs a key; the keyless sources start without,
    // and a reader without a key may turn to them for good.
    if (source == TBookDataSource::Amazon && config_.GetAwsKeyID().isEmpty()) {
        if (frontEnd_.ShowMissingKeyWarning(kMissingKeyWarning) != TMissingKeyAnswer::SearchKeyless) {
            toRest();
            return;
        }
        source = TBookDataSource::OpenBd;
        config_.SetBookDataSource(source);
        sourceOverride_.reset();
        table_.SetBookDataSource(source);
    }

    // One consistent view of the proxy for the whole search; a change in the
    // settings dialog meanwhile reaches the next search.
    const TProxySettings proxy = config_.GetProxySettings();
    const QStringList names = config_.GetLibraryNames();
    const TLibraryList::NameMap libraries = config_.GetLibraryList()->GetNameMap();

    expected_ = 0;
    delivered_ = 0;
    extraEditionPairs_ = 0;
    stopped_ = false;
    editionRound_.reset();
    earlierStates_.clear();
    failed_ = 0;
    cacheReader_ = nullptr; // a stopped search's may still be ending
    // Old workers still winding down keep the reach of their own search.
    reach_ = std::make_shared<TSearchReach>(this, [this] { failureReports_.HostReached(); });
    failureReports_.StartSearch(reach_);
    StartCacheSession(reading, source, names);

    if (source != TBookDataSource::None)
        expected_ += int(keys.size());
    QStringList asked;
    QStringList withLendingStatus;
    for (const QString& name : names) {
        const bool throughCalil = config_.IsAskedThroughCalil(name);
        if (throughCalil)
            withLendingStatus.append(name);
        if (!throughCalil && libraries.value(name) == nullptr)
            continue; // the settings keep only registered names
        expected_ += int(onlyAsked ? onlyAsked->value(name).size() : keys.size());
        asked.append(name);
    }
    table_.SetLibrariesWithLendingStatus(withLendingStatus);
    PrepareStarts(keys, source, proxy, asked);
    const bool editions = !onlyAsked && editionsOverride_.value_or(config_.GetEditionsSearched());
    table_.SetEditionsAsked(editions);
    if (editions && !asked.isEmpty()) {
        editionRound_ = std::make_unique<TEditionRound>();
        editionRound_->libraries = asked;
        editionRound_->settings.ndlBaseUrl = config_.GetEndpoints().NdlBaseUrl();
        editionRound_->settings.ndlIntervalMs = config_.GetNdlIntervalMs();
        editionRound_->settings.clock = serviceClock_ ? serviceClock_ : std::make_shared<TServiceClock>();
    }

    // What the cache knows fresh comes onto the screen as it is read, off
    // this thread; each source is asked for the rest once it has been read.
    // Libraries asked for chosen ISBNs anew start at once.
    if (std::optional<TCacheReading> toRead = cacheSession_.Reading(onlyAsked ? QStringList() : asked)) {
        auto reader = std::make_unique<TCacheReadThread>(*this);
        reader->SetParameters(keys, std::move(*toRead));
        cacheReader_ = reader.get();
        StartWorker(std::move(reader));
    } else {
        StartBookDataSource(keys);
    }
    if (onlyAsked || cacheReader_ == nullptr) {
        for (const QString& name : std::as_const(asked))
            StartLibrary(name, onlyAsked ? onlyAsked->value(name) : keys);
    }
    Q_EMIT ProgressChanged(delivered_, expected_);
    if (running_.empty()) {
        // Nothing to ask and nothing to read: no source chosen.
        FlushCache();
        toRest();
        return;
    }
    if (cache_ != nullptr)
        flushTimer_.start();
}

void TSearchDriver::PrepareStarts(const QStringList& keys, TBookDataSource source, const TProxySettings& proxy,
                                  const QStringList& libraryNames)
{
    // Taken now, as every worker takes its settings when the search starts:
    // a change in the settings while the cache is read reaches the next one.
    starts_ = std::make_unique<TSourceStarts>();
    starts_->keys = keys;
    starts_->proxy = proxy;
    starts_->source = source;
    const TEndpoints& endpoints = config_.GetEndpoints();
    const std::shared_ptr<const TServiceClock> clock =
        serviceClock_ ? serviceClock_ : std::make_shared<TServiceClock>();
    if (source == TBookDataSource::OpenBd) {
        starts_->bookData.openBdBaseUrl = endpoints.OpenBdBaseUrl();
        starts_->bookData.ndlBaseUrl = endpoints.NdlBaseUrl();
        starts_->bookData.ndlIntervalMs = config_.GetNdlIntervalMs();
        starts_->bookData.clock = clock;
    }
    const TLibraryList& list = *config_.GetLibraryList();
    for (const QString& name : libraryNames) {
        if (!config_.IsAskedThroughCalil(name)) {
            starts_->catalogues.insert(name, list.GetNameMap().value(name));
            continue;
        }
        starts_->calilUnread.insert(name);
        if (const TLibraryRecord* record = list.FindRecord(name))
            starts_->calil.push_back({name, record->CalilSystemId, record->Prefecture, record->CalilSystemName, {}});
    }
    starts_->calilAll = starts_->calil;
    if (!starts_->calil.empty()) {
        starts_->calilSettings.appKey = config_.GetCalilAppKey();
        starts_->calilSettings.baseUrl = endpoints.CalilBaseUrl();
        starts_->calilSettings.cacheFolder = DefaultCacheFolder();
        starts_->calilSettings.clock = clock;
    }
}

void TSearchDriver::StartBookDataSource(const QStringList& toAsk)
{
    if (shuttingDown_ || !starts_ || toAsk.isEmpty())
        return;
    switch (starts_->source) {
    case TBookDataSource::Amazon: {
        auto worker = std::make_unique<TAmazonSearchThread>(*this, starts_->proxy);
        worker->SetParameters(toAsk, config_);
        StartWorker(std::move(worker));
        break;
    }
    case TBookDataSource::OpenBd: {
        auto worker = std::make_unique<TBookDataSearchThread>(*this, starts_->proxy);
        worker->SetParameters(toAsk, starts_->bookData);
        StartWorker(std::move(worker));
        break;
    }
    case TBookDataSource::None:
        break;
    }
}

void TSearchDriver::StartLibrary(const QString& libraryName, const QStringList& toAsk)
{
    if (shuttingDown_ || !starts_)
        return;
    if (const auto catalogue = starts_->catalogues.constFind(libraryName); catalogue != starts_->catalogues.cend()) {
        if (toAsk.isEmpty())
            return;
        auto worker = std::make_unique<TLibrarySearchThread>(*this, starts_->proxy);
        worker->SetParameters(toAsk, **catalogue);
        StartWorker(std::move(worker));
        return;
    }
    if (!starts_->calilUnread.remove(libraryName))
        return;
    std::vector<TCalilLibrary>& calil = starts_->calil;
    // A library the cache knew all about is not asked; one it knew in part
    // only for the rest.
    if (toAsk.isEmpty()) {
        std::erase_if(calil, [&](const TCalilLibrary& library) { return library.name == libraryName; });
    } else if (toAsk.size() != starts_->keys.size()) {
        for (TCalilLibrary& library : calil) {
            if (library.name == libraryName)
                library.onlyIsbns = QSet<QString>(toAsk.cbegin(), toAsk.cend());
        }
    }
    // One worker asks Calil for every library that goes through it.
    if (!starts_->calilUnread.isEmpty() || calil.empty())
        return;
    auto worker = std::make_unique<TCalilSearchThread>(*this, starts_->proxy);
    worker->SetParameters(starts_->keys, std::exchange(calil, {}), starts_->calilSettings);
    StartWorker(std::move(worker));
}

void TSearchDriver::DeliverCachedBooks(const QList<TBookData>& books, qsizetype answered)
{
    if (shuttingDown_)
        return;
    table_.SetAmazonData(std::span<const TBookData>(books.constData(), std::size_t(books.size())));
    delivered_ += int(answered);
    Q_EMIT ProgressChanged(delivered_, expected_);
}

void TSearchDriver::DeliverCachedHoldings(const QString& libraryName,
                                          const QList<std::pair<QString, TLibraryAnswer>>& answers)
{
    if (shuttingDown_)
        return;
    table_.SetLibraryAnswers(libraryName, std::span(answers.constData(), std::size_t(answers.size())));
    delivered_ += int(answers.size());
    Q_EMIT ProgressChanged(delivered_, expected_);
}

void TSearchDriver::TellCacheProblem(const QString& problem)
{
    cacheSession_.LeaveAlone();
    if (!shuttingDown_)
        frontEnd_.ShowCacheProblem(problem);
}

void TSearchDriver::StartCacheSession(TCacheSession::TReading reading, TBookDataSource source,
                                      const QStringList& libraryNames)
{
    if (cache_ != nullptr) {
        // What happened to the cache when it was opened is told once.
        if (const QString problem = cache_->TakeProblem(); !problem.isEmpty())
            frontEnd_.ShowCacheProblem(problem);
    }
    cacheSession_ = TCacheSession(cache_, reading);
    cacheSession_.SetBookSource(BookSourceCacheKey(config_, source));
    for (const QString& name : libraryNames)
        cacheSession_.AddLibrary(name, LibraryCacheKey(config_, name));
}

void TSearchDriver::FlushCache()
{
    if (const QString problem = cacheSession_.Flush(); !problem.isEmpty())
        frontEnd_.ShowCacheProblem(problem);
}

void TSearchDriver::ActionIsbnSearchCancelExecute()
{
    stopped_ = true;
    for (const auto& worker : running_)
        worker->requestInterruption();
    failureReports_.SearchStopped();
    // A stopped search waits for nothing any more.
    frontEnd_.ShowSearchNotice(QString());
    SetCommandState(true, true, false);
}

void TSearchDriver::SearchThreadFinished(TSearchWorker* worker)
{
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [worker](const auto& running) { return running.get() == worker; });
    if (worker == cacheReader_)
        cacheReader_ = nullptr;
    if (found != running_.end()) {
        finished_.push_back(std::move(*found));
        running_.erase(found);
        failureReports_.WorkerFinished();
    }
    if (running_.empty() && !starting_) {
        if (StartEditionRound())
            return;
        flushTimer_.stop();
        FlushCache();
        ActionIsbnSearchCancelExecute();
        Q_EMIT SearchFinished();
    }
}

void TSearchDriver::Shutdown()
{
    shuttingDown_ = true;
    failureReports_.ReleaseAll();
    for (const auto& worker : running_) {
        worker->requestInterruption();
        worker->AbortTransfers();
    }
    // Serve the workers' calls into the main thread until each has made its
    // last one: waiting on a thread here could leave it blocked in a call
    // that nobody serves. The tick keeps the wait from sleeping forever.
    QTimer tick;
    tick.start(20);
    while (!running_.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    // After its last call a worker only returns.
    for (const auto& worker : finished_)
        worker->WaitUntilEnded();
    finished_.clear();
    flushTimer_.stop();
    FlushCache();
}

void TSearchDriver::KeepEarlierStates(const QString& libraryName, const QHash<QString, QString>& states)
{
    earlierStates_.insert(libraryName, states);
}

void TSearchDriver::DeliverLibraryAnswer(const QString& isbn, const TLibraryAnswer& given,
                                        const QString& libraryName)
{
    if (shuttingDown_)
        return;
    if (editionRound_ && editionRound_->asking) {
        TakeEditionAnswer(libraryName, isbn, given);
        cacheSession_.RememberHolding(libraryName, isbn, given);
        ++delivered_;
        failed_ += given.IsFailure() ? 1 : 0;
        Q_EMIT ProgressChanged(delivered_, expected_);
        return;
    }
    TLibraryAnswer answer = given;
    if (const auto states = earlierStates_.constFind(libraryName); states != earlierStates_.cend()) {
        const QString earlier = states->value(isbn);
        if (!earlier.isEmpty() && !answer.IsFailure() && earlier != HoldingStateOf(answer))
            answer.Previous = earlier;
    }
    table_.SetLibraryAnswer(isbn, answer, libraryName);
    cacheSession_.RememberHolding(libraryName, isbn, answer);
    ++delivered_;
    failed_ += answer.IsFailure() ? 1 : 0;
    Q_EMIT ProgressChanged(delivered_, expected_);
}

void TSearchDriver::DeliverAmazonData(const QList<TBookData>& books, qsizetype answered,
                                      const QList<TBookData>& provisional)
{
    if (shuttingDown_)
        return;
    table_.SetAmazonData(std::span<const TBookData>(books.constData(), std::size_t(books.size())));
    if (!provisional.isEmpty())
        table_.SetAmazonData(std::span<const TBookData>(provisional.constData(), std::size_t(provisional.size())));
    cacheSession_.RememberBooks(books);
    delivered_ += int(answered);
    Q_EMIT ProgressChanged(delivered_, expected_);
}

void TSearchDriver::NoteQuietFailure(const QThread& worker, const QString& sourceName, qsizetype count,
                                     const QString& message, TLookupFailureKind kind)
{
    if (shuttingDown_)
        return;
    failed_ += int(count);
    failureReports_.ReportQuiet(worker, sourceName, message, kind);
}

void TSearchDriver::DeliverBookDataFailure(const QStringList& isbns, const QString& message)
{
    if (shuttingDown_)
        return;
    for (const QString& isbn : isbns)
        table_.SetBookDataFailure(isbn, message);
    delivered_ += int(isbns.size());
    failed_ += int(isbns.size());
    Q_EMIT ProgressChanged(delivered_, expected_);
}

void TSearchDriver::ReportLookupFailure(const QThread& worker, const QString& sourceName,
                                       const QString& message, TLookupFailureKind kind)
{
    failureReports_.Report(this, worker, sourceName, message, kind);
}

void TSearchDriver::ShowSearchNotice(const QString& text)
{
    CallOnMainThread(this, [&] {
        if (!shuttingDown_)
            frontEnd_.ShowSearchNotice(text);
    });
}

void TSearchDriver::SetServiceClock(std::shared_ptr<const TServiceClock> clock) { serviceClock_ = std::move(clock); }

void TSearchDriver::SetCommandState(bool find, bool clear, bool cancel)
{
    if (find == findEnabled_ && clear == clearEnabled_ && cancel == cancelEnabled_)
        return;
    findEnabled_ = find;
    clearEnabled_ = clear;
    cancelEnabled_ = cancel;
    Q_EMIT CommandStateChanged();
}

void TSearchDriver::StartWorker(std::unique_ptr<TSearchWorker> worker)
{
    worker->SetSearchReach(reach_);
    connect(worker.get(), &QThread::finished, this, &TSearchDriver::ReleaseFinishedWorkers,
            Qt::QueuedConnection);
    worker->start();
    running_.push_back(std::move(worker));
}

void TSearchDriver::ReleaseFinishedWorkers()
{
    std::erase_if(finished_, [](const auto& worker) {
        if (!worker->isFinished())
            return false;
        worker->WaitUntilEnded();
        return true;
    });
}

bool TSearchDriver::StartEditionRound()
{
    if (!editionRound_ || editionRound_->started || stopped_ || shuttingDown_ || !starts_)
        return false;
    editionRound_->started = true;
    std::vector<TEditionCandidate> candidates = EditionCandidates();
    if (candidates.empty())
        return false;
    for (const TEditionCandidate& candidate : candidates)
        editionRound_->wanting.insert(candidate.key, candidate.libraries);
    // What the books' own search learnt is in the file before it is read.
    FlushCache();
    editionRound_->settings.cache = cacheSession_.Reading(editionRound_->libraries);
    auto worker = std::make_unique<TEditionSearchThread>(*this, starts_->proxy);
    worker->SetParameters(std::move(candidates), editionRound_->settings);
    StartWorker(std::move(worker));
    return true;
}

std::vector<TEditionCandidate> TSearchDriver::EditionCandidates() const
{
    std::vector<TEditionCandidate> candidates;
    QSet<QString> seen;
    for (qsizetype record = 0; record < table_.RecordCount(); ++record) {
        const TBookData& book = table_.BookAt(record);
        QString key;
        QString isbn13;
        try {
            const QString normalized = NormalizeIsbn(book.Isbn);
            key = SearchKeyOfIsbn(normalized);
            isbn13 = ValidIsbn13(normalized);
        } catch (const QuillmoorError&) {
            continue;
        }
        // A repeated book is looked at once, in the row that holds its answers.
        if (isbn13.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        TEditionCandidate candidate{key, isbn13, {}, {}};
        for (const QString& library : editionRound_->libraries) {
            // A library that could not be asked for the book is not asked again.
            const std::optional<TLibraryAnswer> answer = book.LibraryResults.Find(library);
            if (answer && EditionMayDoBetter(*answer))
                candidate.libraries.append(library);
        }
        if (candidate.libraries.isEmpty())
            continue;
        candidate.facts.Title = book.Title;
        candidate.facts.Author = book.Author;
        candidate.facts.Volume = book.Volume;
        candidate.facts.Publisher = book.Publisher;
        candidate.facts.RelatedIsbns = editionRound_->related.value(key);
        if (EditionQuery(candidate.facts).isEmpty())
            continue; // nothing to look the work up by
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

void TSearchDriver::DeliverEditions(const QList<TFoundEditions>& found)
{
    if (shuttingDown_ || !editionRound_)
        return;
    for (const TFoundEditions& group : found) {
        std::vector<TBookData> records;
        for (const TEdition& edition : group.editions) {
            records.push_back(edition.facts.ToBookData(edition.isbn13));
            try {
                editionRound_->books[SearchKeyOfIsbn(edition.isbn13)].append({group.key, edition.isbn13});
            } catch (const QuillmoorError&) {
                // an ISBN-13 of NDL's that has no search key is not asked for
            }
        }
        table_.SetOtherEditions(group.key, std::move(records));
        if (group.fetched)
            cacheSession_.RememberEditions(editionRound_->settings.ndlBaseUrl, group.isbn13, group.editions);
    }
}

void TSearchDriver::KeepRelatedBooks(const QHash<QString, QStringList>& relatedByKey)
{
    if (editionRound_)
        editionRound_->related.insert(relatedByKey);
}

void TSearchDriver::DeliverEditionHoldings(const QString& libraryName,
                                           const QList<std::pair<QString, TLibraryAnswer>>& answers)
{
    if (shuttingDown_ || !editionRound_)
        return;
    for (const auto& [key, answer] : answers)
        TakeEditionAnswer(libraryName, key, answer);
}

void TSearchDriver::TakeEditionAnswer(const QString& libraryName, const QString& key, const TLibraryAnswer& answer)
{
    for (const auto& [book, isbn13] : editionRound_->books.value(key)) {
        if (editionRound_->wanting.value(book).contains(libraryName))
            table_.SetOtherEditionAnswer(book, libraryName, isbn13, answer);
    }
}

void TSearchDriver::AskEditionsAt(const QHash<QString, QStringList>& keysByLibrary)
{
    if (shuttingDown_ || !editionRound_ || !starts_ || stopped_)
        return;
    int pairs = 0;
    for (const QStringList& keys : keysByLibrary)
        pairs += int(keys.size());
    if (pairs == 0)
        return;
    extraEditionPairs_ = pairs;
    expected_ += pairs;
    editionRound_->asking = true;
    frontEnd_.ShowSearchNotice(QStringLiteral("他の版: %1 件を追加で問い合わせ").arg(pairs));
    Q_EMIT ProgressChanged(delivered_, expected_);

    std::vector<TCalilLibrary> calil;
    QStringList calilKeys;
    QSet<QString> calilSeen;
    for (const QString& library : std::as_const(editionRound_->libraries)) {
        const QStringList keys = keysByLibrary.value(library);
        if (keys.isEmpty())
            continue;
        if (const auto catalogue = starts_->catalogues.constFind(library); catalogue != starts_->catalogues.cend()) {
            auto worker = std::make_unique<TLibrarySearchThread>(*this, starts_->proxy);
            worker->SetParameters(keys, **catalogue);
            StartWorker(std::move(worker));
            continue;
        }
        for (const TCalilLibrary& known : starts_->calilAll) {
            if (known.name != library)
                continue;
            TCalilLibrary asked = known;
            asked.onlyIsbns = QSet<QString>(keys.cbegin(), keys.cend());
            calil.push_back(std::move(asked));
        }
        for (const QString& key : keys) {
            if (!calilSeen.contains(key)) {
                calilSeen.insert(key);
                calilKeys.append(key);
            }
        }
    }
    // The editions go to Calil in sessions and under the hourly budget of
    // their own worker, as the books' own did.
    if (!calil.empty()) {
        auto worker = std::make_unique<TCalilSearchThread>(*this, starts_->proxy);
        worker->SetParameters(calilKeys, std::move(calil), starts_->calilSettings);
        StartWorker(std::move(worker));
    }
}
