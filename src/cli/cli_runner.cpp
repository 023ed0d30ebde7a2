#include "cli/cli_runner.h"

#include "cache/cache_file.h"
#include "cache/lookup_cache.h"
#include "cli/cli_search_run.h"
#include "cli/cli_watch.h"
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

void Complain(const QString& text) { CliComplain(text); }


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


int PrintLibraries(const TCliOptions& options)
{
    TAppConfig config;
    try {
        config.Load(CliSettingsFile(options));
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
        return ReportCliUsageError(error.message());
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
    if (options.watch)
        return RunCliWatch(options);
    TAppConfig config;
    if (const std::optional<int> refused = LoadCliSettings(options, config))
        return *refused;
    QStringList lines;
    try {
        lines = options.importFile ? ReadImportedIsbns(options) : ReadInputLines(options.inputFile);
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }

    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();

    // Made before the driver, so that it outlives it: the driver's last act
    // is to write what the search learnt into it.
    std::unique_ptr<TLookupCache> cache;
    if (!options.noCache) {
        cache = std::make_unique<TLookupCache>(DefaultLookupCachePath());
        cache->SetSizeLimit(qint64(config.GetCacheSizeLimitMb()) * 1024 * 1024);
    }
    TCliSearchOutcome outcome;
    try {
        outcome = RunCliSearchOnce(options, config, table, cache.get(), lines,
                                   options.refresh ? TCacheSession::TReading::Nothing : TCacheSession::TReading::Fresh);
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }
    if (outcome.missingKey)
        return kCliMissingKey;

    try {
        WriteOutput(table, options);
    } catch (const QuillmoorError& error) {
        Complain(error.message());
        return kCliFailure;
    }
    if (outcome.interrupted)
        return kCliInterrupted;
    // A lookup that failed must not pass for "not held" in a script either.
    return outcome.failedLookups > 0 ? kCliLookupsFailed : kCliDone;
}
