#pragma once

#include "config/book_data_source.h"
#include "results/book_data.h"
#include "search/cache_session.h"
#include "search/failure_reports.h"
#include "search/lookup_failure_kind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class TAppConfig;
class TServiceClock;
struct TProxySettings;
class TResultsTable;
class TSearchFrontEnd;
class TSearchReach;
class TSearchWorker;
struct TEditionCandidate;
struct TFoundEditions;

// Turns the memo's lines into a running search and brings the commands back
// to rest when it is over: one worker for the book columns (the bookseller's,
// or the keyless sources') and one worker per selected library, each
// delivering into the results table on the main thread. With a cache to read,
// a worker of its own reads it first, and each source starts as soon as the
// reading has told which of its keys are left to ask; without, all start at
// once. The window and the command line both drive searches through it.
//
// The three search commands are observable state: the window binds its
// actions to them. Everything here runs on the main thread; workers reach
// it only through blocking calls into the main thread.
class TSearchDriver final : public QObject
{
    Q_OBJECT

public:
    static inline const QString kMissingKeyWarning =
        QStringLiteral("Amazon Access Key IDを登録しないと、Amazonの検索ができません。");

    TSearchDriver(TAppConfig& config, TResultsTable& table, TSearchFrontEnd& frontEnd,
                  QObject* parent = nullptr);
    // Shuts down whatever still runs.
    ~TSearchDriver() override;

    // "検索開始": builds the search list from the memo's lines, has what the
    // lookup cache knows fresh read off this thread (unless told to read
    // nothing from it) and asks the sources for the rest. A line that cannot
    // be converted raises ConversionError after the commands have been put
    // back to rest. A search that asks nobody ends with SearchFinished too.
    void ActionIsbnFindExecute(const QStringList& memoLines,
                               TCacheSession::TReading reading = TCacheSession::TReading::Fresh);
    // "検索中止": asks every running worker to stop and puts the commands
    // back to rest at once; workers end at their next check.
    void ActionIsbnSearchCancelExecute();
    // A worker's last act, on every way out.
    void SearchThreadFinished(TSearchWorker* worker);

    // Closing: stops every worker, cuts their transfers short and waits for
    // them while still serving their calls into the main thread, so none of
    // them can be left blocked on it. Nothing is delivered from then on.
    void Shutdown();

    // The book columns are filled by the source the settings choose, unless
    // the command line chose one for its run.
    void SetBookDataSource(TBookDataSource source) { sourceOverride_ = source; }
    // false: nobody fills the book columns; true: the settings decide.
    void SetAmazonEnabled(bool enabled)
    {
        sourceOverride_ = enabled ? std::nullopt : std::optional(TBookDataSource::None);
    }
    // Whether searches also look for the books' other editions where a
    // library does not lend the book itself; the settings decide unless the
    // command line chose for its run. A watch never does.
    void SetEditionsSearched(std::optional<bool> searched) { editionsOverride_ = searched; }
    // The pairs of an other edition and a library the current search asked
    // beyond the books' own (not those the cache knew).
    int ExtraEditionPairs() const { return extraEditionPairs_; }
    // The cache answers are taken from and kept in; none: every search asks
    // everything and keeps nothing. Not owned; set between searches, and it
    // must outlive the driver or be taken away before it goes.
    void SetLookupCache(TLookupCache* cache)
    {
        cache_ = cache;
        cacheSession_ = TCacheSession();
    }

    // The next search asks each library only for these ISBNs (search keys),
    // anew, whatever the cache knows of them, and for no other: a watch
    // asks what may have changed, within Calil's budget. A library not
    // named is not asked. The book data is taken as in any search.
    void SetOnlyAskedNext(QHash<QString, QStringList> isbnsByLibrary) { onlyAskedNext_ = std::move(isbnsByLibrary); }
    // The clock the rules of live services are kept by (Calil's polling
    // interval and hourly budget, paces, the waits a busy service asks for);
    // the wall clock unless a test makes time run faster. Takes effect at
    // the next search.
    void SetServiceClock(std::shared_ptr<const TServiceClock> clock);

    bool IsFindEnabled() const { return findEnabled_; }
    bool IsClearEnabled() const { return clearEnabled_; }
    bool IsCancelEnabled() const { return cancelEnabled_; }
    bool IsSearching() const { return !running_.empty(); }
    int RunningWorkerCount() const { return int(running_.size()); }
    // The search still reads what the cache knows: sources whose keys it has
    // not told yet have not started.
    bool IsReadingCache() const { return cacheReader_ != nullptr; }

    // Answers expected from the current search and delivered so far: one
    // per ISBN and library, one per ISBN from the book-data source.
    int ExpectedAnswers() const { return expected_; }
    int DeliveredAnswers() const { return delivered_; }
    // Lookups of the current search that could not be made.
    int FailedLookups() const { return failed_; }

    // For workers: deliveries on the main thread.
    void DeliverLibraryAnswer(const QString& isbn, const TLibraryAnswer& answer, const QString& libraryName);
    // From any book-data source; `answered` ISBNs of the search list are
    // done with it. `provisional` records are shown but not yet the whole
    // answer (another request is still to fill them), so they are not
    // remembered: a failure or a stop before the rest would otherwise leave
    // a half answer that passes for a fresh one in the next search.
    void DeliverAmazonData(const QList<TBookData>& books, qsizetype answered,
                           const QList<TBookData>& provisional = {});
    // A source whose failures stay silent in the window (the bookseller's)
    // could not look `count` ISBNs up: they count as failed lookups, and a
    // front end that tells of failures without a box (the command line)
    // tells of it, as TFailureReports lets it.
    void NoteQuietFailure(const QThread& worker, const QString& sourceName, qsizetype count, const QString& message,
                          TLookupFailureKind kind);
    // A keyless source could not look these ISBNs up: each counts as an
    // answer and as a failed lookup.
    void DeliverBookDataFailure(const QStringList& isbns, const QString& message);
    // From a worker's thread: a request to a library or another source
    // (named as the user knows it) failed. Returns when the user has seen
    // it, or when it is to pass without a box (see TFailureReports: one
    // that never got to its host may wait until the search knows whether
    // any request does).
    void ReportLookupFailure(const QThread& worker, const QString& sourceName, const QString& message,
                             TLookupFailureKind kind = TLookupFailureKind::Other);
    // From a worker's thread: a word on how the search goes, for the status
    // bar or the terminal; an empty text takes it away.
    void ShowSearchNotice(const QString& text);

    // For the reading of the cache (see TCacheReadThread), on the main
    // thread: answers it knew fresh, which are not written back; then, per
    // source, the keys left to ask it, which starts its worker (Calil's once
    // every library asked through it has been read); and what kept the
    // cache from being read.
    void DeliverCachedBooks(const QList<TBookData>& books, qsizetype answered);
    void DeliverCachedHoldings(const QString& libraryName, const QList<std::pair<QString, TLibraryAnswer>>& answers);
    void StartBookDataSource(const QStringList& toAsk);
    void StartLibrary(const QString& libraryName, const QStringList& toAsk);
    // What the library said of these keys before its answers went stale:
    // a new answer that says otherwise carries it as its previous one.
    void KeepEarlierStates(const QString& libraryName, const QHash<QString, QString>& states);
    void TellCacheProblem(const QString& problem);

    // For the search of other editions (see TEditionSearchThread), on the
    // main thread: the editions of some books, as they are known; what the
    // cache knew of a library's answers for editions (by their search
    // keys); and, once every book's editions are known, which editions each
    // library is still to be asked for, which starts the asking.
    void DeliverEditions(const QList<TFoundEditions>& found);
    // The books a publisher names as related to books of the search (by
    // search key), as ISBN-13s: other editions among them are found too.
    void KeepRelatedBooks(const QHash<QString, QStringList>& relatedByKey);
    void DeliverEditionHoldings(const QString& libraryName, const QList<std::pair<QString, TLibraryAnswer>>& answers);
    void AskEditionsAt(const QHash<QString, QStringList>& keysByLibrary);

Q_SIGNALS:
    void CommandStateChanged();
    void ProgressChanged(int delivered, int expected);
    // The last worker has reported; also after a search that could not start.
    void SearchFinished();

private:
    void SetCommandState(bool find, bool clear, bool cancel);
    void StartWorker(std::unique_ptr<TSearchWorker> worker);
    void ReleaseFinishedWorkers();
    // Takes down, as the search starts, how each of its sources is to be
    // asked; `libraryNames` are the libraries it asks, in its order.
    void PrepareStarts(const QStringList& keys, TBookDataSource source, const TProxySettings& proxy,
                       const QStringList& libraryNames);
    // Sets up this search's use of the cache: what each source is known by.
    void StartCacheSession(TCacheSession::TReading reading, TBookDataSource source, const QStringList& libraryNames);
    // Writes what the cache was given and tells of its trouble, if any.
    void FlushCache();
    // Once the books' own answers are in: looks for other editions of the
    // books some library does not lend. True when that started a worker.
    bool StartEditionRound();
    std::vector<TEditionCandidate> EditionCandidates() const;
    // A library's answer for an edition (by its search key) reaches every
    // book of the search that has that edition and asked that library.
    void TakeEditionAnswer(const QString& libraryName, const QString& key, const TLibraryAnswer& answer);

    TAppConfig& config_;
    TResultsTable& table_;
    TSearchFrontEnd& frontEnd_;
    TFailureReports failureReports_;
    // What the current search knows of the network; its workers share it.
    std::shared_ptr<TSearchReach> reach_;
    std::optional<TBookDataSource> sourceOverride_;
    std::shared_ptr<const TServiceClock> serviceClock_;
    TLookupCache* cache_ = nullptr;
    TCacheSession cacheSession_;
    // How the current search's sources are to be asked, as it started.
    struct TSourceStarts;
    std::unique_ptr<TSourceStarts> starts_;
    std::optional<QHash<QString, QStringList>> onlyAskedNext_;
    std::optional<bool> editionsOverride_;
    // The current search's look for other editions, while it has one.
    struct TEditionRound;
    std::unique_ptr<TEditionRound> editionRound_;
    int extraEditionPairs_ = 0;
    // The user stopped the current search.
    bool stopped_ = false;
    // By library, then key: see KeepEarlierStates.
    QHash<QString, QHash<QString, QString>> earlierStates_;
    // The current search's reading of the cache, while it runs.
    const TSearchWorker* cacheReader_ = nullptr;
    // While a search runs, what it learnt reaches the file now and then, so
    // a program that is killed loses little.
    QTimer flushTimer_;

    // Workers that have not reported yet, and those that have but whose
    // thread may still be ending. The driver owns both.
    std::vector<std::unique_ptr<TSearchWorker>> running_;
    std::vector<std::unique_ptr<TSearchWorker>> finished_;

    bool findEnabled_ = true;
    bool clearEnabled_ = true;
    bool cancelEnabled_ = true;
    bool starting_ = false;
    bool shuttingDown_ = false;
    int expected_ = 0;
    int delivered_ = 0;
    int failed_ = 0;
};
