/*
 * Reads --import's reading list, from a file or from standard input for "-", through the
 * reading-list importer. It either hands the list's ISBN-13s to a search or prints them for
 * --print-isbns. Messages go to standard error, prefixed with the program name.
 */
#include "cli/imported_input.h"

#include "cli/cli_runner.h"
#include "lists/reading_list_import.h"
#include "util/error.h"

#include <QFile>

#include <cstdio>

namespace {

void Tell(const QString& text)
{
    std::fprintf(stderr, "quillmoor-cli: %s\n", text.toUtf8().constData());
}

TImportedList ImportList(const QString& source)
{
    if (source != u"-")
        return ImportReadingListFile(source);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open standard input. %1").arg(input.errorString()));
    return ImportReadingListFrom(input, QStringLiteral("標準入力"));
}

} // namespace

QStringList ReadImportedIsbns(const TCliOptions& options)
{
    // Requires --import to have been given, since the optional is dereferenced without a check.
    const TImportedList list = ImportList(*options.importFile);
    if (!options.quiet)
        Tell(ImportSummary(list));
    return list.isbns;
}

int PrintImportedIsbns(const TCliOptions& options)
{
    QStringList isbns;
    try {
        isbns = ReadImportedIsbns(options);
    } catch (const QuillmoorError& error) {
        Tell(error.message());
        return kCliFailure;
    }
    // Every line, the last included, ends with LF, so an empty list prints a single empty line.
    const QByteArray text = (isbns.join(u'\n') + u'\n').toUtf8();
    if (std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout) != std::size_t(text.size())
        || std::fflush(stdout) != 0) {
        Tell(QStringLiteral("Cannot write the list to standard output."));
        return kCliFailure;
    }
    return kCliDone;
}
