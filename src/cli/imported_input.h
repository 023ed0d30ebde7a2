#pragma once

#include "cli/cli_options.h"

#include <QStringList>

// The books of --import's list as ISBN-13s, read through the reading-list
// reader; its counts go to standard error unless --quiet. Raises the
// reader's errors.
QStringList ReadImportedIsbns(const TCliOptions& options);

// --print-isbns: the imported list on standard output, one ISBN-13 a line
// in UTF-8. Returns the exit status.
int PrintImportedIsbns(const TCliOptions& options);
