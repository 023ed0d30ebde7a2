/*
 * Builds the texts the command line prints without doing any search: the full help, the version
 * line, and the short message for a usage error. CliUsage returns one fixed literal, so the help
 * changes only when that literal is edited. CliVersion joins the program name to the version
 * string from the build's version table. UsageErrorText flattens the reported problem to a single
 * line, passes it through ReplaceControlCharacters, and adds a second line that points to --help.
 */
#include "cli/cli_usage.h"

#include "util/control_characters.h"

#include "version_table.h"

// The help is written by hand rather than built from the option parser. Every option the parser
// accepts, and every exit status the runners return, has to be described here for the text to stay
// true. The text ends with a newline, so main can write it as is.
QString CliUsage()
{
    // Each option's description starts at column 24 (two spaces, the option, then padding), and
    // continuation lines are indented by 24 spaces to match. Lines are kept to about 80 columns so
    // the help reads in a plain terminal.
    return QStringLiteral(
        "Usage: quillmoor-cli [--config FILE] [--libraries NAME[,NAME...]]\n"
        "                     [--book-data amazon|openbd|none] [--no-amazon]\n"
        "                     [-o FILE | --output FILE] [--encoding cp932|utf-8] [--bom]\n"
        "                     [--only available|held|missing|failed] [--editions]\n"
        "                     [-q | --quiet] [--refresh | --no-cache] [--] [ISBN_FILE | -]\n"
        "       quillmoor-cli [--config FILE] --list-libraries [PREFECTURE]\n"
        "       quillmoor-cli [OPTIONS] --import FILE|- [--print-isbns]\n"
        "       quillmoor-cli [--config FILE] [--libraries NAMES] --watch [--notify] [ISBN_FILE]\n"
        "       quillmoor-cli -h | --help | -V | --version\n"
        "\n"
        "Looks the ISBNs of ISBN_FILE (UTF-8, one per line; standard input when it\n"
        "is \"-\" or missing) up at the book-data source of the settings (the\n"
        "bookseller unless chosen otherwise) and in the selected library\n"
        "catalogues, and writes the results table as CSV (CR LF; Shift_JIS unless\n"
        "--encoding, --bom or a terminal says otherwise).\n"
        "\n"
        "  --config FILE         settings file to use instead of the default one\n"
        "  --libraries NAMES     comma-separated library names for this run only\n"
        "  --book-data SOURCE    who fills title, price, date and rank for this run:\n"
        "                        amazon (needs the access key), openbd (openBD and\n"
        "                        NDL Search, no key), none (libraries only)\n"
        "  --no-amazon           the same as --book-data none\n"
        "  -o, --output FILE     write the CSV there instead of standard output\n"
        "                        (\"-\" is standard output)\n"
        "  --encoding ENCODING   cp932 (Shift_JIS, as spreadsheet programs in Japan\n"
        "                        expect it; the default) or utf-8 (the default on a\n"
        "                        terminal); also shift_jis, utf8, in any case\n"
        "  --bom                 UTF-8 beginning with a byte-order mark\n"
        "  --only KIND           write only the books of that kind: available (some\n"
        "                        library has a copy to lend now), held (some library\n"
        "                        holds it), missing (every library answered, none\n"
        "                        holds it), failed (some library could not be asked)\n"
        "  --editions            also look for the books' other editions (単行本, 文庫,\n"
        "                        新装版) where a library does not lend the book\n"
        "                        itself, and give each library a column\n"
        "                        \"<library>(他の版)\" with the best one's status and\n"
        "                        ISBN-13; the settings may have it on for good\n"
        "  -q, --quiet           no progress on standard error\n"
        "  --refresh             ask every source again instead of taking answers\n"
        "                        remembered from earlier searches (and remember the new)\n"
        "  --no-cache            neither take nor remember answers for this run\n"
        "  --list-libraries [PREFECTURE]\n"
        "                        print every library that can be named, one a line:\n"
        "                        name, TAB, prefecture, TAB, how it is asked\n"
        "                        (catalogue, or calil:SYSTEM_ID); with a Calil key,\n"
        "                        the prefecture's libraries at Calil too\n"
        "  --import FILE         the books of a reading list instead of ISBN lines:\n"
        "                        a ブクログ export, a CSV with an ISBN or ASIN column,\n"
        "                        a web page or any text, in any encoding the program\n"
        "                        detects (\"-\" is standard input); the counts go to\n"
        "                        standard error\n"
        "  --print-isbns         with --import: print its books as ISBN-13s, one a\n"
        "                        line, and search nothing\n"
        "  --watch               ask anew about the books of the watch list (or of\n"
        "                        ISBN_FILE) and print a line for each book that a\n"
        "                        library bought or that is back on its shelf\n"
        "  --notify              with --watch: also as desktop notifications\n"
        "  -h, --help            show this text\n"
        "  -V, --version         show the version\n"
        "  --                    ends the options: what follows is the ISBN file,\n"
        "                        even when its name begins with \"-\"\n"
        "\n"
        "A value follows its option (--output FILE, -o FILE) or is joined to it\n"
        "with \"=\" (--output=FILE).\n"
        "\n"
        "Exit status: 0 done, 1 failure, 2 usage error, 3 missing access key id,\n"
        "4 some lookups failed, 130 interrupted.\n");
}

QString CliVersion()
{
    // The version macro is a plain byte string, read as Latin-1. The result is the program name,
    // one space and the version, with no trailing newline; main adds that.
    return QStringLiteral("quillmoor-cli %1").arg(QString::fromLatin1(QUILLMOOR_VERSION_STRING));
}

// Returns two lines, each ending in a newline: the program name with the problem, then a fixed
// pointer to --help.
QString UsageErrorText(const QString& problem)
{
    // The problem quotes what was typed: one line, and nothing a terminal
    // would take as a command.
    QString line = problem;
    // CR and LF become spaces before the control-character pass. A typed value such as "a\r\nb"
    // therefore ends up as "a  b" on the first line, instead of starting a line that looks like a
    // separate message.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    return QStringLiteral("quillmoor-cli: %1\n詳しくは quillmoor-cli --help\n").arg(ReplaceControlCharacters(line));
}
