/*
 * Gives the command line's answers to the search's questions. Every message goes through
 * WriteLine, which lets the progress bar step aside and then writes one sanitised line. Each
 * answer that a window would wait for is given at once.
 */
#include "cli/cli_front_end.h"

#include "util/control_characters.h"

TMissingKeyAnswer TCliFrontEnd::ShowMissingKeyWarning(const QString& text)
{
    // Remembered so that the caller can turn it into the exit status; Stop ends the search.
    missingKey_ = true;
    WriteLine(text);
    return TMissingKeyAnswer::Stop;
}

void TCliFrontEnd::ShowCatalogueError(const QString& message, const QString& libraryName,
                                      ErrorAnswered answered)
{
    WriteLine(QStringLiteral("%1: %2").arg(libraryName, message));
    // Answered at once with an empty answer, so the search goes on past the failed catalogue.
    answered({});
}

void TCliFrontEnd::ShowQuietFailure(const QString& sourceName, const QString& message)
{
    WriteLine(QStringLiteral("%1: %2").arg(sourceName, message));
}

void TCliFrontEnd::ShowNetworkDown(const QString& firstFailure, ErrorAnswered answered)
{
    ShowQuietNetworkDown(firstFailure);
    answered({});
}

void TCliFrontEnd::ShowQuietNetworkDown(const QString& firstFailure) { WriteLine(NetworkDownText(firstFailure)); }

void TCliFrontEnd::ShowSearchNotice(const QString& text)
{
    if (!text.isEmpty())
        WriteLine(text);
}

void TCliFrontEnd::WriteLine(const QString& text)
{
    if (beforeMessage_)
        beforeMessage_();
    // One line per message, whatever the message holds, and nothing in it
    // that a terminal would take as a command.
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    line = ReplaceControlCharacters(line);
    // Flushed at once so that each line appears before the search moves on.
    std::fprintf(errors_, "quillmoor-cli: %s\n", line.toUtf8().constData());
    std::fflush(errors_);
}
