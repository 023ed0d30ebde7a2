/*
 * Reads the window program's command line with QCommandLineParser: --config, --help/-h and
 * --version, plus Qt's own options registered hidden so they parse without error.
 * ParseWindowOptions never exits. Each problem goes into usageError, and it returns early, so the
 * caller decides what to print. The remaining functions return fixed usage and version text, and
 * decide the first-start greeting from the parsed options and the settings files found.
 */
#include "gui/window_command_line.h"

#include "config/settings_location.h"

#include "version_table.h"

#include <QCommandLineParser>

namespace {

// Options QGuiApplication reads itself; accepted here and left in place.
const char* const kQtValueOptions[] = {"platform",     "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowtitle",    "qwindowicon",   "style",
                                       "stylesheet",   "session",            "display",       "geometry"};
// Flags without a value; registering them keeps, for example, -reverse from failing as unknown.
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Hidden so --help lists only the program's own options. takesValue makes the parser consume the
// next argument, as in -style fusion.
void AddHidden(QCommandLineParser& parser, const char* name, bool takesValue)
{
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

TWindowOptions ParseWindowOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    // -platform offscreen is one option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    // One option with two names, so -h and --help set the same flag.
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({config, help, version});
    for (const char* name : kQtValueOptions)
        AddHidden(parser, name, true);
    for (const char* name : kQtFlagOptions)
        AddHidden(parser, name, false);

    TWindowOptions options;
    // An unknown option or a missing value stops here with the parser's own message, and every
    // other field keeps its default.
    if (!parser.parse(arguments)) {
        options.usageError = parser.errorText();
        return options;
    }
    // Only the first surplus argument is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        options.usageError = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return options;
    }
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    options.configFile = parser.value(config);
    // "--config=" is set yet empty; without this it would silently mean the default places.
    if (parser.isSet(config) && options.configFile.isEmpty())
        options.usageError = QStringLiteral("--config needs a file name");
    return options;
}

QString WindowShortUsage()
{
    return QStringLiteral("Usage: quillmoor [--config FILE]\n"
                          "       quillmoor --help | -h | --version\n");
}

QString WindowUsage()
{
    return WindowShortUsage() + QStringLiteral(
        "\n"
        "Opens the window of 図書館蔵書検索ソフト Quillmoor: paste ISBNs, one a line,\n"
        "and press 検索開始 to see which of your libraries hold the books. On the\n"
        "first start, with no settings file yet, the window opens 「はじめに」 to\n"
        "choose the book-data source, a Calil key and the libraries.\n"
        "\n"
        "  --config FILE   settings file to use instead of the default one\n"
        "                  (quillmoor.ini beside the program, or\n"
        "                  $XDG_CONFIG_HOME/quillmoor/quillmoor.ini)\n"
        "  --help, -h      show this text\n"
        "  --version       show the version\n"
        "\n"
        "The same searches without a window: quillmoor-cli --help.\n");
}

QString WindowVersion()
{
    return QStringLiteral("quillmoor %1").arg(QString::fromLatin1(QUILLMOOR_VERSION_STRING));
}

bool OffersGettingStartedAtStart(const TWindowOptions& options, const QString& executablePath)
{
    // Any --config suppresses the greeting, even when that file does not exist yet.
    return options.configFile.isEmpty() && !AnyDefaultSettingsFileExists(executablePath);
}
