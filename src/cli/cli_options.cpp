/*
 * Turns the command-line words into TCliOptions. ParseCliOptions first takes a prefecture joined
 * to --list-libraries out of the arguments. It then registers every option of TOptionTable with a
 * QCommandLineParser set up for getopt-like short options, and converts values through the small
 * helpers, which raise UsageError on words they do not know. The one positional word becomes the
 * prefecture or the ISBN file, and contradicting combinations are refused only after every option
 * has been read. CsvEncodingFor chooses the encoding separately, once it is known whether the
 * output reaches a terminal.
 */
#include "cli/cli_options.h"

#include "cli/usage_error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

TCsvEncoding CsvEncodingFor(const TCliOptions& options, bool toTerminal)
{
    // A byte-order mark asks for UTF-8: code page 932 has none.
    const TCsvEncoding chosen = options.encoding.value_or(
        options.byteOrderMark || (toTerminal && options.outputFile.isEmpty()) ? TCsvEncoding::Utf8
                                                                             : TCsvEncoding::CodePage932);
    // Worked cases: no --encoding, no --bom, stdout a terminal, no -o gives UTF-8; the same with
    // -o file.csv gives code page 932; --bom alone gives UTF-8 with a mark. Code page 932 with
    // --bom never gets this far, because ParseCliOptions refuses it.
    return chosen == TCsvEncoding::Utf8 && options.byteOrderMark ? TCsvEncoding::Utf8WithMark : chosen;
}

namespace {

TCsvEncoding EncodingOption(const QString& value)
{
    // Case is ignored, so CP932 and Shift_JIS are accepted as well.
    if (value.compare(u"cp932", Qt::CaseInsensitive) == 0 || value.compare(u"shift_jis", Qt::CaseInsensitive) == 0)
        return TCsvEncoding::CodePage932;
    if (value.compare(u"utf-8", Qt::CaseInsensitive) == 0 || value.compare(u"utf8", Qt::CaseInsensitive) == 0)
        return TCsvEncoding::Utf8;
    throw UsageError(QStringLiteral("--encoding takes cp932 or utf-8, not %1").arg(value));
}

TBookDataSource BookDataSourceOption(const QString& value)
{
    if (value.compare(u"amazon", Qt::CaseInsensitive) == 0)
        return TBookDataSource::Amazon;
    if (value.compare(u"openbd", Qt::CaseInsensitive) == 0)
        return TBookDataSource::OpenBd;
    if (value.compare(u"none", Qt::CaseInsensitive) == 0)
        return TBookDataSource::None;
    throw UsageError(QStringLiteral("--book-data takes amazon, openbd or none, not %1").arg(value));
}

TRowKind OnlyOption(const QString& value)
{
    if (const std::optional<TRowKind> kind = RowKindOfWord(value))
        return *kind;
    QStringList words;
    for (const TRowKind kind : kRowKinds)
        words.append(RowKindWord(kind));
    // The message lists every word of kRowKinds as "a, b or c": all but the last are joined with
    // commas and the last follows "or".
    throw UsageError(QStringLiteral("--only takes %1 or %2, not %3")
                         .arg(words.mid(0, words.size() - 1).join(QStringLiteral(", ")), words.last(), value));
}

// Every option as the user may write it; the help text is CliUsage(), not
// the parser's own.
struct TOptionTable
{
    // A name list gives short and long spellings together; each option with a value name (FILE,
    // NAMES, SOURCE…) takes a value, and the rest are switches.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version")}};
    QCommandLineOption config{QStringLiteral("config"), {}, QStringLiteral("FILE")};
    QCommandLineOption libraries{QStringLiteral("libraries"), {}, QStringLiteral("NAMES")};
    QCommandLineOption noAmazon{QStringLiteral("no-amazon")};
    QCommandLineOption bookData{QStringLiteral("book-data"), {}, QStringLiteral("SOURCE")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")}, {}, QStringLiteral("FILE")};
    QCommandLineOption encoding{QStringLiteral("encoding"), {}, QStringLiteral("ENCODING")};
    QCommandLineOption bom{QStringLiteral("bom")};
    QCommandLineOption only{QStringLiteral("only"), {}, QStringLiteral("KIND")};
    QCommandLineOption editions{QStringLiteral("editions")};
    QCommandLineOption quiet{{QStringLiteral("q"), QStringLiteral("quiet")}};
    QCommandLineOption refresh{QStringLiteral("refresh")};
    QCommandLineOption noCache{QStringLiteral("no-cache")};
    QCommandLineOption listLibraries{QStringLiteral("list-libraries")};
    QCommandLineOption import{QStringLiteral("import"), {}, QStringLiteral("FILE")};
    QCommandLineOption printIsbns{QStringLiteral("print-isbns")};
    QCommandLineOption watch{QStringLiteral("watch")};
    QCommandLineOption notify{QStringLiteral("notify")};

    void AddTo(QCommandLineParser& parser) const
    {
        // Every field is registered, either in this loop or by the calls after it; a field left
        // out would be reported as an unknown option.
        for (const QCommandLineOption* option : {&help, &version, &config, &libraries, &noAmazon, &bookData, &output,
                                                 &encoding, &bom, &only, &quiet, &refresh, &noCache,
                                                 &listLibraries})
            parser.addOption(*option);
        parser.addOption(import);
        parser.addOption(printIsbns);
        parser.addOption(watch);
        parser.addOption(notify);
        parser.addOption(editions);
    }
};

// The parser's own text for an unknown option drops the dashes the user typed.
QString ProblemOf(const QCommandLineParser& parser)
{
    // Only the first unknown option is reported.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    const QString& name = unknown.first();
    // A one-letter name was written with one dash and a longer one with two, so z is shown as -z
    // and outptu as --outptu.
    return QStringLiteral("unknown option %1%2").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
}

// --list-libraries takes its prefecture as a word of its own, which the
// parser cannot tell from the ISBN file; joined with "=" it is taken apart
// here. Returns the prefecture so given, and leaves a bare option.
QString TakeJoinedPrefecture(QStringList& arguments)
{
    // Example: --list-libraries=島根県 leaves --list-libraries in the list and returns 島根県.
    static const QString joined = QStringLiteral("--list-libraries=");
    // When the option is joined more than once, each is made bare and the last prefecture is kept.
    QString prefecture;
    for (QString& argument : arguments) {
        // Words after "--" are positional and are left alone even when they look like the option.
        if (argument == u"--")
            break;
        if (argument.startsWith(joined)) {
            prefecture = argument.mid(joined.size());
            argument.truncate(joined.size() - 1);
        }
    }
    return prefecture;
}

} // namespace

TCliOptions ParseCliOptions(const QStringList& givenArguments)
{
    QStringList arguments = givenArguments;
    // Done before parsing so that the parser sees a bare switch; the prefecture is put back among
    // the positional words below.
    const QString joinedPrefecture = TakeJoinedPrefecture(arguments);

    QCommandLineParser parser;
    // "-qo FILE" as getopt reads it; options may follow the ISBN file.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const TOptionTable table;
    table.AddTo(parser);
    // The parser treats its first word as the program name, so one is put before the arguments.
    if (!parser.parse(QStringList{QStringLiteral("quillmoor-cli")} + arguments))
        throw UsageError(ProblemOf(parser));

    TCliOptions options;
    options.help = parser.isSet(table.help);
    options.version = parser.isSet(table.version);
    options.configFile = parser.value(table.config);
    if (parser.isSet(table.libraries)) {
        QStringList names;
        // Example: "A, B," gives A and B; empty items between commas are dropped before each name
        // is trimmed.
        for (const QString& name : parser.value(table.libraries).split(u',', Qt::SkipEmptyParts))
            names.append(name.trimmed());
        options.libraries = names;
    }
    options.noAmazon = parser.isSet(table.noAmazon);
    // Converted only when given, so an unset source stays empty and the settings decide.
    if (parser.isSet(table.bookData))
        options.bookData = BookDataSourceOption(parser.value(table.bookData));
    // "-" is the usual name for standard output, never a file of that name.
    const QString output = parser.value(table.output);
    options.outputFile = output == u"-" ? QString() : output;
    if (parser.isSet(table.encoding))
        options.encoding = EncodingOption(parser.value(table.encoding));
    options.byteOrderMark = parser.isSet(table.bom);
    if (parser.isSet(table.only))
        options.only = OnlyOption(parser.value(table.only));
    options.editions = parser.isSet(table.editions);
    options.quiet = parser.isSet(table.quiet);
    options.refresh = parser.isSet(table.refresh);
    options.noCache = parser.isSet(table.noCache);
    options.listLibraries = parser.isSet(table.listLibraries);
    if (parser.isSet(table.import))
        options.importFile = parser.value(table.import);
    options.printIsbns = parser.isSet(table.printIsbns);
    options.watch = parser.isSet(table.watch);
    options.notify = parser.isSet(table.notify);

    // The one word that is not an option is the prefecture to list, or else
    // the ISBN file.
    QStringList words = parser.positionalArguments();
    // Put first, so "--list-libraries=X Y" counts as two words and is refused below.
    if (!joinedPrefecture.isEmpty())
        words.prepend(joinedPrefecture);
    if (words.size() > 1)
        throw UsageError(options.listLibraries ? QStringLiteral("--list-libraries takes one prefecture at most")
                                               : QStringLiteral("only one ISBN file can be given"));
    if (!words.isEmpty())
        (options.listLibraries ? options.listPrefecture : options.inputFile) = words.first();

    // --no-amazon with --book-data none asks for the same thing and passes; any other source is a
    // contradiction.
    if (options.noAmazon && options.bookData.value_or(TBookDataSource::None) != TBookDataSource::None)
        throw UsageError(QStringLiteral("--no-amazon and --book-data %1 contradict each other")
                             .arg(BookDataSourceIniValue(*options.bookData).toLower()));
    // An optional that is not set compares unequal to CodePage932, so --bom without --encoding
    // passes and later becomes UTF-8 with a mark.
    if (options.byteOrderMark && options.encoding == TCsvEncoding::CodePage932)
        throw UsageError(QStringLiteral("--bom goes with --encoding utf-8 only"));
    // Tested by presence, so --import - counts as given even though it names standard input.
    if (options.importFile && !options.inputFile.isEmpty())
        throw UsageError(QStringLiteral("--import reads the list; no ISBN file can be given besides"));
    if (options.printIsbns && !options.importFile)
        throw UsageError(QStringLiteral("--print-isbns goes with --import"));
    if (options.refresh && options.noCache)
        throw UsageError(QStringLiteral("--refresh and --no-cache contradict each other"));
    if (options.notify && !options.watch)
        throw UsageError(QStringLiteral("--notify goes with --watch"));
    // The watch compares what it asks with what the cache remembers, and
    // prints changes, not a table.
    if (options.watch && (options.editions || options.noCache || options.refresh || options.importFile || options.only
                          || !options.outputFile.isEmpty() || options.listLibraries))
        throw UsageError(QStringLiteral("--watch takes no --editions, --no-cache, --refresh, --import, --only, --output "
                                        "or --list-libraries"));
    return options;
}
