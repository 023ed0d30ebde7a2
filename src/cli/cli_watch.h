#pragma once

#include "cli/cli_options.h"

// quillmoor-cli --watch: asks anew about the books of the watch list (or of
// the ISBN file given) at each selected library, within Calil's hourly
// budget, the pairs asked longest ago first; prints a line for each book
// that became available or was bought, and a summary on stderr; with
// --notify also as desktop notifications. Leaves the run's record for the
// window. Returns the exit status.
int RunCliWatch(const TCliOptions& options);
