#pragma once

#include "cli/cli_options.h"
#include "search/cache_session.h"

#include <QStringList>

#include <functional>
#include <optional>

class TAppConfig;
class TLookupCache;
class TResultsTable;
class TSearchDriver;

// How one search from the command line ended.
struct TCliSearchOutcome
{
    bool missingKey = false;  // the bookseller's key is missing: nothing ran
    bool interrupted = false; // Ctrl-C
    int failedLookups = 0;
};

// Runs one search of these lines into the table, with the progress bar and
// the messages on stderr, until it ends or Ctrl-C; `beforeStart` may set the
// driver up for this search. Raises what the driver raises for the lines.
TCliSearchOutcome RunCliSearchOnce(const TCliOptions& options, TAppConfig& config, TResultsTable& table,
                                   TLookupCache* cache, const QStringList& lines, TCacheSession::TReading reading,
                                   const std::function<void(TSearchDriver&)>& beforeStart = {});

// Writes a complaint to stderr as the command line's own.
void CliComplain(const QString& text);
// Writes the usage error with the usage; returns its exit status.
int ReportCliUsageError(const QString& problem);

// The settings file the options name (or the default one).
QString CliSettingsFile(const TCliOptions& options);
// Loads it into `config`, with the selection --libraries gives; the exit
// status when that fails (told on stderr), nothing when all is well.
std::optional<int> LoadCliSettings(const TCliOptions& options, TAppConfig& config);
