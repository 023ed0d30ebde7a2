/*
 * Checks the command-line program's everyday conventions by running it through RunCli: option
 * values joined with '=' or given as the next argument, short aliases, --quiet on a real terminal,
 * '--' ending the options, '-' as standard output, and the two-line usage error. The fixture
 * writes a settings file for one library with the access-key flag false. Each command runs in the
 * search folder. Standard input is one ISBN line unless a test passes other bytes.
 */
#include "cli/run_cli.h"
#include "support/calil_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The habits of command-line programs, typed at the real program.
namespace {

// Default standard input for Run, so every run has one book to search even when the test does not
// care which.
const QByteArray kKokoro("4101010137\n");
// Second line of every usage error: AUsageErrorIsOneLineAndTheWayToTheHelp expects the problem
// line followed by exactly this.
const QString kHint = QStringLiteral("詳しくは quillmoor-cli --help\n");

class CliHabits : public ::testing::Test
{
protected:
    CalilEnvironment env;
    // Default member initialisers run in declaration order, so env is built before config and here
    // use it; moving env below them would call into an unconstructed object.
    QString config = env.WriteSettings({QStringLiteral("松江市立図書館")}, false);
    // Runs use this folder as their working directory, so relative outputs such as joined.csv land
    // where folder().read finds them.
    QString here = env.search().folder().path();

    CliOutcome Run(const QStringList& arguments, const QByteArray& input = kKokoro)
    {
        return RunCli(arguments, input, here);
    }
};

} // namespace

TEST_F(CliHabits, ValuesJoinedWithEqualsOrApartAndShortFormsMeanTheSame)
{
    // The two spellings write to different files so their CSVs can be compared byte for byte
    // below.
    ASSERT_EQ(Run({QStringLiteral("--config=") + config, QStringLiteral("--book-data=none"),
                   QStringLiteral("--output=joined.csv")}).exitCode, 0);
    ASSERT_EQ(Run({QStringLiteral("--config"), config, QStringLiteral("--book-data"), QStringLiteral("none"),
                   QStringLiteral("-o"), QStringLiteral("apart.csv")}).exitCode, 0);
    const QByteArray joined = env.search().folder().read(QStringLiteral("joined.csv"));
    EXPECT_TRUE(joined.startsWith("ISBN,")) << joined.toStdString();
    EXPECT_EQ(env.search().folder().read(QStringLiteral("apart.csv")), joined);

    EXPECT_EQ(Run({QStringLiteral("-V")}).out, Run({QStringLiteral("--version")}).out);
    const CliOutcome help = Run({QStringLiteral("-h")});
    EXPECT_TRUE(help.out.startsWith("Usage: quillmoor-cli")) << help.out.toStdString();
    EXPECT_EQ(help.out, Run({QStringLiteral("--help")}).out);
}

TEST_F(CliHabits, QuietSilencesTheProgressBarOnATerminal)
{
    // `script` gives the program a terminal, where the bar is drawn.
    const auto onTerminal = [&](const QString& quiet) {
        QProcess script;
        script.setWorkingDirectory(here);
        // script -qec runs the pipeline under a pseudo-terminal and sends its transcript file to
        // /dev/null; what the program draws on the terminal still comes out on script's standard
        // output, which is what is read.
        script.start(QStringLiteral("script"),
                     {QStringLiteral("-qec"),
                      QStringLiteral("printf '4101010137\\n' | '%1' --config '%2' --no-amazon -o out.csv %3")
                          .arg(QStringLiteral(QUILLMOOR_CLI_PATH), config, quiet),
                      QStringLiteral("/dev/null")});
        EXPECT_TRUE(script.waitForFinished(30000));
        return QString::fromUtf8(script.readAllStandardOutput());
    };
    // '] 1/1' is the bar's final state for the single ISBN, so its absence with -q shows the bar
    // was suppressed, not merely unfinished.
    EXPECT_TRUE(onTerminal(QString()).contains(QStringLiteral("] 1/1")));
    EXPECT_FALSE(onTerminal(QStringLiteral("-q")).contains(QStringLiteral("] 1/1")));
}

TEST_F(CliHabits, DoubleDashEndsTheOptionsAndOutputDashIsStandardOutput)
{
    // A file literally named -x: after '--' it must be taken as the input file, although on its
    // own -x is the unknown option shown in the usage-error test.
    env.search().folder().write(QStringLiteral("-x"), kKokoro);
    // Standard input is empty here, so the ISBN in the output can only have come from the file -x.
    const CliOutcome dashed = Run({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                   QStringLiteral("--output"), QStringLiteral("-"), QStringLiteral("--"),
                                   QStringLiteral("-x")}, QByteArray());
    EXPECT_EQ(dashed.exitCode, 0) << dashed.err.toStdString();
    EXPECT_TRUE(dashed.out.contains("\n4101010137,")) << dashed.out.toStdString();
    // '-' after --output means standard output, so no file of that name may appear in the working
    // folder.
    EXPECT_FALSE(QFile::exists(QDir(here).filePath(QStringLiteral("-"))));
}

TEST_F(CliHabits, AUsageErrorIsOneLineAndTheWayToTheHelp)
{
    for (const auto& [arguments, problem] : std::initializer_list<std::pair<QStringList, QString>>{
             {{QStringLiteral("-x")}, QStringLiteral("unknown option -x")},
             {{QStringLiteral("--quiet=yes")}, QStringLiteral("Unexpected value after '--quiet'.")},
             {{QStringLiteral("--config"), config, QStringLiteral("--libraries=羽村市立図書館")},
              QStringLiteral("unknown library: 羽村市立図書館")},
             {{QStringLiteral("--config"), config, QStringLiteral("--list-libraries=大阪")},
              QStringLiteral("unknown prefecture: 大阪")}}) {
        // Every case must end with status 2 and exactly 'quillmoor-cli: ', the problem, a newline
        // and the help hint; the prefecture case shows a short form such as 大阪 is not accepted
        // where 大阪府 is.
        const CliOutcome result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2) << problem.toStdString();
        EXPECT_EQ(result.err, QStringLiteral("quillmoor-cli: ") + problem + u'\n' + kHint);
    }
}

TEST_F(CliHabits, APrefectureListedWithoutACalilKeyGivesItsBuiltInsAndSaysMoreNeedAKey)
{
    const CliOutcome osaka = Run({QStringLiteral("--config"), config, QStringLiteral("--list-libraries"),
                                  QStringLiteral("大阪府")});
    EXPECT_EQ(osaka.exitCode, 0) << osaka.err.toStdString();
    // Standard output holds only tab-separated name, prefecture and kind rows for the built-in
    // libraries; the note that others need a key goes to standard error.
    EXPECT_EQ(osaka.outText(), QStringLiteral("大阪市立図書館\t大阪府\tcatalogue\n大阪府立図書館\t大阪府\tcatalogue\n"));
    EXPECT_TRUE(osaka.err.startsWith(QStringLiteral("quillmoor-cli: 大阪府のほかの図書館は、カーリルのアプリケーションキー")))
        << osaka.err.toStdString();
}
