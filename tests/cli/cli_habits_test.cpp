#include "cli/run_cli.h"
#include "support/calil_environment.h"
#include "support/search_environment.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

// The habits of command-line programs, as a user types them at the real
// program.
namespace {

const QByteArray kKokoroLine("4101010137\n");
const QString kUsageHint = QStringLiteral("詳しくは quillmoor-cli --help\n");

class CliHabits : public ::testing::Test
{
protected:
    SearchEnvironment env;
    QString config = env.WriteSettings({QStringLiteral("松江市立図書館")});

    // A run whose working folder is the test's, where relative names point.
    CliOutcome RunHere(const QStringList& arguments, const QByteArray& input = QByteArray()) const
    {
        QProcess process;
        process.setWorkingDirectory(env.folder().path());
        process.start(QStringLiteral(QUILLMOOR_CLI_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }

    QStringList FilesHere() const { return QDir(env.folder().path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(CliHabits, AValueFollowsItsOptionOrIsJoinedWithAnEqualsSign)
{
    const CliOutcome joined = RunHere({QStringLiteral("--config=") + config, QStringLiteral("--book-data=none"),
                                       QStringLiteral("--output=joined.csv"), QStringLiteral("--encoding=utf-8")},
                                      kKokoroLine);
    const CliOutcome apart = RunHere({QStringLiteral("--config"), config, QStringLiteral("--book-data"),
                                      QStringLiteral("none"), QStringLiteral("-o"), QStringLiteral("apart.csv"),
                                      QStringLiteral("--encoding"), QStringLiteral("utf-8")},
                                     kKokoroLine);
    ASSERT_EQ(joined.exitCode, 0) << joined.err.toStdString();
    ASSERT_EQ(apart.exitCode, 0) << apart.err.toStdString();
    const QByteArray csv = env.folder().read(QStringLiteral("joined.csv"));
    EXPECT_TRUE(csv.startsWith("ISBN,書名,")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("4101010137,")) << csv.toStdString();
    EXPECT_EQ(env.folder().read(QStringLiteral("apart.csv")), csv);
}

TEST_F(CliHabits, ShortFormsShowTheVersionAndTheHelp)
{
    const CliOutcome version = RunHere({QStringLiteral("-V")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, RunHere({QStringLiteral("--version")}).out);
    EXPECT_TRUE(version.out.startsWith("quillmoor-cli ")) << version.out.toStdString();

    const CliOutcome help = RunHere({QStringLiteral("-h")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: quillmoor-cli")) << help.out.toStdString();
    EXPECT_EQ(help.out, RunHere({QStringLiteral("--help")}).out);
}

TEST_F(CliHabits, QuietSilencesTheProgressBarOnATerminal)
{
    // The bar is drawn only where standard error is a terminal: `script`
    // gives the program one.
    env.folder().write(QStringLiteral("isbn.txt"), kKokoroLine);
    // `script`'s own -q only keeps its notes out of what it passes on.
    const auto runScript = [&](const QString& quietFlag) {
        QProcess process;
        process.setWorkingDirectory(env.folder().path());
        process.start(QStringLiteral("script"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                               QStringLiteral("'%1' --config '%2' --no-amazon --no-cache %3 -o out.csv isbn.txt")
                                   .arg(QStringLiteral(QUILLMOOR_CLI_PATH), config, quietFlag),
                               QStringLiteral("/dev/null")});
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    EXPECT_TRUE(runScript(QString()).contains(QStringLiteral("] 1/1"))) << "no progress bar on a terminal";
    EXPECT_FALSE(runScript(QStringLiteral("-q")).contains(QStringLiteral("] 1/1")));
}

TEST_F(CliHabits, DoubleDashEndsTheOptionsSoAFileMayBeginWithADash)
{
    env.folder().write(QStringLiteral("-x"), kKokoroLine);
    const CliOutcome taken = RunHere({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                      QStringLiteral("--"), QStringLiteral("-x")});
    ASSERT_EQ(taken.exitCode, 0) << taken.err.toStdString();
    EXPECT_TRUE(taken.out.contains("4101010137,")) << taken.out.toStdString();

    const CliOutcome option = RunHere({QStringLiteral("--config"), config, QStringLiteral("-x")});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_EQ(option.err, QStringLiteral("quillmoor-cli: unknown option -x\n") + kUsageHint);
}

TEST_F(CliHabits, OutputDashIsStandardOutputNotAFileNamedDash)
{
    const CliOutcome result = RunHere({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                       QStringLiteral("--output"), QStringLiteral("-")},
                                      kKokoroLine);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("ISBN,")) << result.out.toStdString();
    EXPECT_FALSE(FilesHere().contains(QStringLiteral("-"))) << FilesHere().join(u' ').toStdString();
}

TEST_F(CliHabits, AUsageErrorIsOneLineAndTheWayToTheHelp)
{
    const QStringList settings{QStringLiteral("--config"), config};
    for (const auto& [arguments, problem] : std::initializer_list<std::pair<QStringList, QString>>{
             {{QStringLiteral("--frobnicate")}, QStringLiteral("unknown option --frobnicate")},
             {{QStringLiteral("--quiet=yes")}, QStringLiteral("Unexpected value after '--quiet'.")},
             {{QStringLiteral("a.txt"), QStringLiteral("b.txt")}, QStringLiteral("only one ISBN file can be given")},
             {settings + QStringList{QStringLiteral("--libraries=羽村市立図書館")},
              QStringLiteral("unknown library: 羽村市立図書館")},
         }) {
        const CliOutcome result = RunHere(arguments, kKokoroLine);
        EXPECT_EQ(result.exitCode, 2) << problem.toStdString();
        EXPECT_EQ(result.err, QStringLiteral("quillmoor-cli: ") + problem + u'\n' + kUsageHint);
        EXPECT_TRUE(result.out.isEmpty());
    }
    // A value the option cannot do without.
    const CliOutcome missing = RunHere({QStringLiteral("-o")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err.count(u'\n'), 2) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.endsWith(kUsageHint));
}

TEST(CliListLibraries, WithoutACalilKeyAPrefectureListsItsBuiltInsAndSaysMoreNeedAKey)
{
    CalilEnvironment env;
    const QString withoutKey = env.WriteSettings({}, false);
    const CliOutcome osaka = RunCli({QStringLiteral("--config"), withoutKey, QStringLiteral("--list-libraries"),
                                     QStringLiteral("大阪府")});
    EXPECT_EQ(osaka.exitCode, 0) << osaka.err.toStdString();
    EXPECT_EQ(osaka.outText(), QStringLiteral("大阪市立図書館\t大阪府\tcatalogue\n大阪府立図書館\t大阪府\tcatalogue\n"));
    EXPECT_TRUE(osaka.err.startsWith(QStringLiteral("quillmoor-cli: 大阪府のほかの図書館は、カーリルのアプリケーションキー")))
        << osaka.err.toStdString();
    EXPECT_TRUE(env.calil().libraryRequests().isEmpty());

    const CliOutcome unknown = RunCli({QStringLiteral("--config"), withoutKey, QStringLiteral("--list-libraries=大阪")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, QStringLiteral("quillmoor-cli: unknown prefecture: 大阪\n") + kUsageHint);
}
