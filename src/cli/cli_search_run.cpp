/*
 * Holds what the command line's runs share: writing complaints and usage errors, finding and
 * loading the settings, and RunCliSearchOnce, which drives one search on the Qt event loop. The
 * front end, progress bar and interrupt watcher are locals wired to the driver by signal
 * connections, so each must outlive the event loop run inside. That loop ends when either
 * SearchFinished or Ctrl-C calls quit.
 */
#include "cli/cli_search_run.h"

#include "cli/cli_front_end.h"
#include "cli/cli_runner.h"
#include "cli/cli_usage.h"
#include "cli/library_listing.h"
#include "cli/interrupt_watcher.h"
#include "cli/progress_bar.h"
#include "config/app_config.h"
#include "config/settings_location.h"
#include "search/search_driver.h"
#include "util/error.h"
#include "util/control_characters.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

void CliComplain(const QString& text)
{
    // Control characters are replaced so that a message cannot act on the terminal.
    std::fprintf(stderr, "quillmoor-cli: %s\n", ReplaceControlCharacters(text).toUtf8().constData());
}

int ReportCliUsageError(const QString& problem)
{
    std::fputs(UsageErrorText(problem).toUtf8().constData(), stderr);
    return kCliUsage;
}

QString CliSettingsFile(const TCliOptions& options)
{
    return options.configFile.isEmpty() ? DefaultSettingsPath(QCoreApplication::applicationFilePath())
                                        : options.configFile;
}

std::optional<int> LoadCliSettings(const TCliOptions& options, TAppConfig& config)
{
    try {
        config.Load(CliSettingsFile(options));
        if (options.libraries) {
            // Own try, so that a bad --libraries selection is reported with the usage and
            // kCliUsage rather than as a settings failure.
            try {
                SelectLibraries(config, *options.libraries);
            } catch (const QuillmoorError& error) {
                return ReportCliUsageError(error.message());
            }
        }
    } catch (const QuillmoorError& error) {
        CliComplain(error.message());
        return kCliFailure;
    }
    return std::nullopt;
}

TCliSearchOutcome RunCliSearchOnce(const TCliOptions& options, TAppConfig& config, TResultsTable& table,
                                   TLookupCache* cache, const QStringList& lines, TCacheSession::TReading reading,
                                   const std::function<void(TSearchDriver&)>& beforeStart)
{
    // The bar draws only without --quiet and when stderr is a terminal.
    TProgressBar progress(stderr, !options.quiet && isatty(fileno(stderr)));
    TCliFrontEnd frontEnd(stderr);
    // Each message clears the bar first, so that a line is never written into it.
    frontEnd.SetBeforeMessage([&progress] { progress.Clear(); });
    TSearchDriver driver(config, table, frontEnd);
    driver.SetLookupCache(cache);
    if (options.noAmazon)
        driver.SetBookDataSource(TBookDataSource::None);
    else if (options.bookData)
        driver.SetBookDataSource(*options.bookData);
    if (options.editions)
        driver.SetEditionsSearched(true);
    // The driver is the context object, so these connections go away with it.
    QObject::connect(&driver, &TSearchDriver::ProgressChanged, &driver,
                     [&progress](int done, int total) { progress.Update(done, total); });

    TCliSearchOutcome outcome;
    TInterruptWatcher watcher;
    QObject::connect(&watcher, &TInterruptWatcher::Interrupted, &driver, [&] {
        outcome.interrupted = true;
        driver.Shutdown();
        QCoreApplication::quit();
    });
    QObject::connect(&driver, &TSearchDriver::SearchFinished, &driver, [] { QCoreApplication::quit(); });

    if (beforeStart)
        beforeStart(driver);
    // The start can end the search before it returns: a missing key is shown during this call, and
    // a quick finish calls quit while no loop is running, where quit has no effect.
    driver.ActionIsbnFindExecute(lines, reading);
    if (frontEnd.MissingKey()) {
        // The bookseller issues no new keys: show the way that needs none.
        CliComplain(QStringLiteral("キーがなくても --book-data openbd で openBD と国立国会図書館サーチから"
                                   "書名・金額・発売日を調べられます（いつもそうするには設定ファイルの"
                                   " [BOOKDATA] Source=openBD か、全般設定の「書誌情報」ページで選びます）。"));
        outcome.missingKey = true;
        return outcome;
    }
    // Entered only while work remains, since a loop whose quit came before exec would never
    // return.
    if (driver.IsSearching())
        QCoreApplication::exec();
    driver.Shutdown();
    progress.Finish();
    // The caller turns a non-zero count into kCliLookupsFailed, so a failed lookup is not taken
    // for "not held".
    outcome.failedLookups = driver.FailedLookups();
    return outcome;
}
