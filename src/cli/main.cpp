/*
 * Entry point of the command line: parses the arguments and answers --help and --version itself.
 * Every other run goes to RunCliSearch. A usage error prints one line on standard error and exits
 * with kCliUsage.
 */
#include "cli/cli_options.h"
#include "cli/cli_runner.h"
#include "cli/usage_error.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program's own path, so the parser sees only the options.
    arguments.removeFirst();

    TCliOptions options;
    try {
        options = ParseCliOptions(arguments);
    } catch (const UsageError& error) {
        std::fputs(UsageErrorText(error.message()).toUtf8().constData(), stderr);
        return kCliUsage;
    }
    if (options.help) {
        std::fputs(CliUsage().toUtf8().constData(), stdout);
        return kCliDone;
    }
    if (options.version) {
        std::printf("%s\n", CliVersion().toUtf8().constData());
        return kCliDone;
    }
    return RunCliSearch(options);
}
