#include "cli/cli_runner.h"

#include "cache/cache_file.h"
#include "cache/lookup_cache.h"
#include "cli/cli_front_end.h"
#include "cli/imported_input.h"
#include "cli/interrupt_watcher.h"
#include "cli/library_listing.h"
#include "cli/usage_error.h"
#include "cli/progress_bar.h"
#include "config/app_config.h"
#include "config/settings_location.h"
#include "libraries/library_list.h"
#include "results/csv_writer.h"
#include "results/results_table.h"
#include "results/row_filter.h"
#include "search/search_driver.h"
#include "util/control_characters.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void Complain(const QString& text)
{
    std::fprintf(stderr, "quillmoor-cli: %s\n", ReplaceControlCharacters(text).toUtf8().constData());
}

int ReportUsageError(const QString& problem)
{
    std::fputs(UsageErrorText(problem).toUtf8().constData(), stderr);
    return kCliUsage;
}

// No list of books comes near this; a device or a mistaken file that does
// would otherwise be read until memory runs out.
constexpr qint64 kMaxInputBytes = 16 * 1024 * 1024;

// The memo's lines from a UTF-8 file or standard input.
QStringList ReadInputLines(const QString& inputFile)
{
    QFile input;
    const bool fromStdin = inputFile.isEmpty() || inputFile == u"-";
    const bool opened = fromStdin ? input.open(stdin, QIODevice::ReadOnly)
                                  : (input.setFileName(inputFile), input.open(QIODevice::ReadOnly));
    const QString name = fromStdin ? QStringLiteral("standard input") : QStringLiteral("\"%1\"").arg(inputFile);
    if (!opened)
        throw FileError(QStringLiteral("Cannot open file %1. %2").arg(name, input.errorString()));
    const QByteArray bytes = input.read(kMaxInputBytes + 1);
    if (input.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read %1. %2").arg(name, input.errorString()));
    if (bytes.size() > kMaxInputBytes)
        throw FileError(QStringLiteral("The ISBN list on %1 is larger than 16 MiB; it is not read.").arg(name));
    const QString text = QString::fromUtf8(bytes);
    // Line ends of every kind: LF, CR LF, and CR alone (old Mac files).
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteOutput(const TResultsTable& table, const TCliOptions& options)
{
    const TCsvEncoding encoding = CsvEncodingFor(options, isatty(fileno(stdout)) != 0);
    TCsvRecords records;
    if (options.only)
        records = ShownRows(table, TRowFilter{options.only, QString()});
    if (!options.outputFile.isEmpty()) {
        SaveToCsv(table, options.outputFile, encoding, records);
        return;
    }
    const QByteArray bytes = CsvBytesOf(table, encoding, records);
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size())
        || std::fflush(stdout) != 0)
        throw FileError(QStringLiteral("Cannot write the results to standard output."));
}

QString SettingsFile(const TCliOptions& options)
{
    return options.configFile.isEmpty() ? DefaultSettingsPath(QCoreApplication::applicationFilePath())
                                        : options.configFile;
}

int PrintLibraries(const TCliOptions& options)
{
    TAppConfig config;
    try {
        config.Load(SettingsFile(options));
        const auto notice = [](const QString& text) {
            if (!text.isEmpty())
                Complain(text);
        };
        const QByteArray text = ListingText(ListLibraries(config, options.listPrefecture, notice)).toUtf8();
        if (std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout) != std::size_t(text.size())
            || std::fflush(stdout) != 0)
            throw FileError(QStringLiteral("Cannot write the list to standard output."));
        // Without a key only the built-ins are listed: a reader looking for
        // their own town's library should learn that it may be one key away.
        if (!options.listPrefecture.isEmpty() && config.GetCalilAppKey().isEmpty())
            Complain(QStringLiteral("%1のほかの図書館は、カーリルのアプリケーションキーを設定すると一覧できます"
                                    "（全般設定の「カーリル」ページ、または設定ファイルの [CALIL] AppKey=）。")
                         .arg(options.listPrefecture));
        return kCliDone;
    } catch (const UsageError& error) {
        return ReportUsageError(error.message());
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }
}

} // namespace

int RunCliSearch(const TCliOptions& options)
{
    if (options.listLibraries)
        return PrintLibraries(options);
    if (options.printIsbns)
        return PrintImportedIsbns(options);
    TAppConfig config;
    QStringList lines;
    try {
        config.Load(SettingsFile(options));
        if (options.libraries) {
            try {
                SelectLibraries(config, *options.libraries);
            } catch (const QuillmoorError& error) {
                return ReportUsageError(error.message());
            }
        }
        lines = options.importFile ? ReadImportedIsbns(options) : ReadInputLines(options.inputFile);
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }

    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();

    TProgressBar progress(stderr, !options.quiet && isatty(fileno(stderr)));
    TCliFrontEnd frontEnd(stderr);
    frontEnd.SetBeforeMessage([&progress] { progress.Clear(); });
    // Made before the driver, so that it outlives it: the driver's last act
    // is to write what the search learnt into it.
    std::unique_ptr<TLookupCache> cache;
    if (!options.noCache) {
        cache = std::make_unique<TLookupCache>(DefaultLookupCachePath());
        cache->SetSizeLimit(qint64(config.GetCacheSizeLimitMb()) * 1024 * 1024);
    }
    TSearchDriver driver(config, table, frontEnd);
    driver.SetLookupCache(cache.get());
    if (options.noAmazon)
        driver.SetBookDataSource(TBookDataSource::None);
    else if (options.bookData)
        driver.SetBookDataSource(*options.bookData);
    QObject::connect(&driver, &TSearchDriver::ProgressChanged, &driver,
                     [&progress](int done, int total) { progress.Update(done, total); });

    bool interrupted = false;
    TInterruptWatcher watcher;
    QObject::connect(&watcher, &TInterruptWatcher::Interrupted, &driver, [&] {
        interrupted = true;
        driver.Shutdown();
        QCoreApplication::quit();
    });
    QObject::connect(&driver, &TSearchDriver::SearchFinished, &driver, [] { QCoreApplication::quit(); });

    try {
        driver.ActionIsbnFindExecute(lines, options.refresh ? TCacheSession::TReading::Nothing
                                                            : TCacheSession::TReading::Fresh);
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }
    if (frontEnd.MissingKey()) {
        // The bookseller issues no new keys: show the way that needs none.
        Complain(QStringLiteral("キーがなくても --book-data openbd で openBD と国立国会図書館サーチから"
                                "書名・金額・発売日を調べられます（いつもそうするには設定ファイルの"
                                " [BOOKDATA] Source=openBD か、全般設定の「書誌情報」ページで選びます）。"));
        return kCliMissingKey;
    }
    if (driver.IsSearching())
        QCoreApplication::exec();
    driver.Shutdown();
    progress.Finish();

    try {
        WriteOutput(table, options);
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }
    if (interrupted)
        return kCliInterrupted;
    // A lookup that failed must not pass for "not held" in a script either.
    return driver.FailedLookups() > 0 ? kCliLookupsFailed : kCliDone;
}
