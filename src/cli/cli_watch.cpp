/*
 * Runs the --watch mode: reads the watch list, decides which key-and-library pairs to ask this
 * time, runs one search limited to them, and reports each announced change. PlanRun reads each
 * library's last cached answer and its fetch time, then lets PairsWithinBudget choose pairs:
 * catalogue pairs with an unlimited budget, and Calil pairs within what is left of the Calil
 * budget. The search driver receives the chosen pairs through SetOnlyAskedNext. ChangesOf then
 * compares each fresh answer with the planned "before" state. Changes go to standard output, the
 * summary to standard error and, on request, to desktop notices, and the run is noted in the watch
 * record.
 */
#include "cli/cli_watch.h"

#include "books/isbn.h"
#include "cache/cache_file.h"
#include "cache/lookup_cache.h"
#include "cache/lookup_cache_reader.h"
#include "calil/calil_budget.h"
#include "cli/cli_runner.h"
#include "cli/cli_search_run.h"
#include "cli/desktop_notifier.h"
#include "config/app_config.h"
#include "config/cache_location.h"
#include "libraries/library_list.h"
#include "pacing/service_clock.h"
#include "results/library_answer.h"
#include "results/results_table.h"
#include "search/cache_keys.h"
#include "search/search_driver.h"
#include "search/search_list.h"
#include "util/error.h"
#include "watch/holding_change.h"
#include "watch/watch_list.h"
#include "watch/watch_record.h"
#include "watch/watch_selection.h"

#include <QDir>

#include <cstdio>
#include <limits>

namespace {

// Filled by PlanRun before the search. ChangesOf and SummaryOf read it afterwards.
struct TWatchPlan
{
    QStringList keys; // the search keys of the list, in its order
    // The keys each library is asked this run, by library name. It is built by IsbnsByLibrary from
    // the chosen pairs, handed to the driver, and checked again in ChangesOf, so only these pairs
    // can produce a change.
    QHash<QString, QStringList> toAsk;
    // What each library said last, by library and key, before this run.
    QHash<QString, QHash<QString, QString>> before;
    // Every key-and-library pair considered, counted before any budget cuts it: 10 keys at 3
    // libraries make 30. The summary reports how many of these pairs were actually asked.
    qsizetype pairs = 0;
    qsizetype asked = 0;
};

// The Calil book-requests left this hour; none when the count cannot be kept
// (Calil is then not asked, as in any search).
qint64 CalilBudgetLeft(const TAppConfig& config)
{
    try {
        return TCalilBudget(CalilBudgetFile(DefaultCacheFolder()), config.GetCalilAppKey(),
                            std::make_shared<TServiceClock>())
            .Left();
    } catch (const QuillmoorError& error) {
        // The error is reported but does not end the run. Catalogue pairs are still planned.
        CliComplain(error.message());
        return 0;
    }
}

// Libraries that are neither asked through Calil nor in the registry are skipped entirely, so they
// count in neither pairs nor asked.
TWatchPlan PlanRun(const TAppConfig& config, const QStringList& keys, const QString& cachePath)
{
    TWatchPlan plan;
    plan.keys = keys;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    TLookupCacheReader reader(cachePath, [] { return QDateTime::currentDateTimeUtc(); });
    std::vector<TWatchPair> calil;
    std::vector<TWatchPair> catalogues;
    const TLibraryList::NameMap registered = config.GetLibraryList()->GetNameMap();
    for (const QString& name : config.GetLibraryNames()) {
        const bool throughCalil = config.IsAskedThroughCalil(name);
        if (!throughCalil && registered.value(name) == nullptr)
            continue;
        // Only keys the cache has an answer for appear in the result. A key without an answer gets
        // no "before" entry, and its pair carries a null fetch time.
        const QHash<QString, TLookupCache::THoldingEntry> last =
            reader.LastHoldings(LibraryCacheKey(config, name), keys);
        QHash<QString, QString>& before = plan.before[name];
        for (const QString& key : keys) {
            const auto known = last.constFind(key);
            if (known != last.cend())
                before.insert(key, HoldingStateOf(known->answer));
            (throughCalil ? calil : catalogues)
                .push_back({key, name, known != last.cend() ? known->fetched : QDateTime()});
        }
    }
    // A problem reading the cache is reported once, after the loop, and planning goes on with
    // whatever was read.
    if (!reader.Problem().isEmpty())
        CliComplain(reader.Problem());
    plan.pairs = qsizetype(calil.size() + catalogues.size());
    // Catalogues keep no budget, but each pair is still asked once a day at most.
    std::vector<TWatchPair> chosen = PairsWithinBudget(std::move(catalogues), std::numeric_limits<qint64>::max(), now);
    // The budget file is opened only when some pair goes through Calil. A run with catalogues only
    // never touches it.
    if (!calil.empty()) {
        const std::vector<TWatchPair> fromCalil = PairsWithinBudget(std::move(calil), CalilBudgetLeft(config), now);
        chosen.insert(chosen.end(), fromCalil.begin(), fromCalil.end());
    }
    plan.asked = qsizetype(chosen.size());
    plan.toAsk = IsbnsByLibrary(chosen);
    return plan;
}

// For each book in the table, looks at every library that was asked about that book's key and has
// an answer for it. A missing "before" reads as an empty string, so a first answer is also passed
// to ChangeBetween. Only changes that IsAnnounced accepts are kept, stamped with the run's finish
// time.
std::vector<TAnnouncedChange> ChangesOf(const TResultsTable& table, const TWatchPlan& plan, const QDateTime& seen)
{
    std::vector<TAnnouncedChange> changes;
    for (qsizetype record = 0; record < table.RecordCount(); ++record) {
        const TBookData& book = table.BookAt(record);
        for (auto library = plan.toAsk.cbegin(); library != plan.toAsk.cend(); ++library) {
            if (!library->contains(book.Isbn))
                continue;
            const std::optional<TLibraryAnswer> answer = book.LibraryResults.Find(library.key());
            if (!answer)
                continue;
            const QString before = plan.before.value(library.key()).value(book.Isbn);
            const QString after = HoldingStateOf(*answer);
            if (!IsAnnounced(ChangeBetween(before, after)))
                continue;
            changes.push_back({seen, library.key(), before, after, Isbn13Form(book.Isbn), book.Title, answer->Url});
        }
    }
    return changes;
}

// Example: 4 distinct keys at 2 libraries with 5 pairs asked and 1 change give the counts 4, 8, 5
// and 1. The failure count is appended only when it is above zero.
QString SummaryOf(const TWatchPlan& plan, const std::vector<TAnnouncedChange>& changes, int failed)
{
    QString summary = QStringLiteral("見張り: %1 冊・%2 件中 %3 件を確認、借りられるようになった・新しく入った本 %4 件")
                          .arg(plan.keys.size())
                          .arg(plan.pairs)
                          .arg(plan.asked)
                          .arg(changes.size());
    if (failed > 0)
        summary += QStringLiteral("、問い合わせの失敗 %1 件").arg(failed);
    return summary;
}

void Notify(const std::vector<TAnnouncedChange>& changes)
{
    TDesktopNotifier notifier;
    for (const TNoticeText& notice : NoticesFor(changes)) {
        if (!notifier.Show(notice)) {
            // Said once: the changes are on standard output all the same.
            CliComplain(notifier.Problem());
            return;
        }
    }
}

} // namespace

int RunCliWatch(const TCliOptions& options)
{
    TAppConfig config;
    if (const std::optional<int> refused = LoadCliSettings(options, config))
        return *refused;
    QStringList list;
    try {
        list = ReadWatchList(options.inputFile.isEmpty() ? DefaultWatchListPath() : options.inputFile);
    } catch (const QuillmoorError& error) {
        CliComplain(error.message());
        return kCliFailure;
    }
    if (list.isEmpty()) {
        CliComplain(QStringLiteral("見張りリストがありません（ウィンドウの ファイル →「見張りリストにする」で作れます）。"));
        return kCliDone;
    }

    // The table must get the settings before its columns are set up, because the columns follow
    // the selected libraries.
    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();
    const QString cachePath = DefaultLookupCachePath();
    TLookupCache cache(cachePath);
    // The cast to 64 bits comes before multiplying: 4096 MB gives 4294967296 bytes, which would
    // not fit in 32 bits.
    cache.SetSizeLimit(qint64(config.GetCacheSizeLimitMb()) * 1024 * 1024);
    QStringList keys;
    try {
        keys = TCacheSession::DistinctKeys(BuildSearchList(list));
    } catch (const QuillmoorError& error) {
        CliComplain(error.message());
        return kCliFailure;
    }
    // Planned before the search runs, so "before" holds answers from earlier runs rather than the
    // ones this search writes to the cache.
    const TWatchPlan plan = PlanRun(config, keys, cachePath);

    TCliSearchOutcome outcome;
    try {
        outcome = RunCliSearchOnce(options, config, table, &cache, keys, TCacheSession::TReading::Fresh,
                                   [&plan](TSearchDriver& driver) { driver.SetOnlyAskedNext(plan.toAsk); });
    } catch (const QuillmoorError& error) {
        CliComplain(error.message());
        return kCliFailure;
    }
    if (outcome.missingKey)
        return kCliMissingKey;

    const QDateTime finished = QDateTime::currentDateTimeUtc();
    const std::vector<TAnnouncedChange> changes = ChangesOf(table, plan, finished);
    QByteArray lines;
    for (const TAnnouncedChange& change : changes)
        lines += ChangeLine(change).toUtf8() + '\n';
    // A short write and a failed flush both count as failure. The function then returns before the
    // summary and the record, so a run whose changes were not delivered leaves no record.
    if (std::fwrite(lines.constData(), 1, std::size_t(lines.size()), stdout) != std::size_t(lines.size())
        || std::fflush(stdout) != 0) {
        CliComplain(QStringLiteral("Cannot write the changes to standard output."));
        return kCliFailure;
    }
    const QString summary = SummaryOf(plan, changes, outcome.failedLookups);
    // --quiet drops only the summary. The change lines are still written.
    if (!options.quiet)
        std::fprintf(stderr, "%s\n", summary.toUtf8().constData());
    if (options.notify && !changes.empty())
        Notify(changes);

    // Interruption outranks failed lookups, which outrank success.
    const int status = outcome.interrupted ? kCliInterrupted : outcome.failedLookups > 0 ? kCliLookupsFailed : kCliDone;
    try {
        // Load and save errors of the record are reported, but the run's exit status stays as
        // computed.
        TWatchRecord record = LoadWatchRecord(DefaultWatchRecordPath());
        NoteWatchRun(record, finished, status, summary, changes);
        SaveWatchRecord(DefaultWatchRecordPath(), record);
    } catch (const QuillmoorError& error) {
        CliComplain(error.message());
    }
    return status;
}
