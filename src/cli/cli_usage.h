#pragma once

#include <QString>

// The text printed for --help.
QString CliUsage();

// "quillmoor-cli 0.3.7.0"
QString CliVersion();

// What a usage error prints on standard error: the problem on one line, and
// where to read more. The whole help would bury the one line that matters.
QString UsageErrorText(const QString& problem);
