/*
 * Tests the command-line tool against the fake Calil held by CalilEnvironment. The behaviours
 * covered are listing libraries with and without an app key, searching listed and built-in
 * libraries from ISBNs piped to stdin, filtering rows with --only, waiting on the spent budget
 * until Ctrl+C, and refusing to ask Calil when the budget count cannot be kept. Most runs go
 * through RunCli with a config written by the environment. Tests that need to write stdin while
 * the tool runs, or to send it a signal, start the binary at QUILLMOOR_CLI_PATH with QProcess
 * instead. The fixture gives the fake two Tokyo systems before each test.
 */
#include "calil/calil_budget.h"
#include "pacing/service_clock.h"
#include "cli/cli_options.h"
#include "cli/run_cli.h"
#include "support/calil_environment.h"
#include "support/numbered_isbn.h"
#include "util/code_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// ISBN-10 of the book asked for in most searches; the output rows name it in this form even when
// the input gives it as a hyphenated ISBN-13.
const QString kKokoro = QStringLiteral("4101010137");
const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kChofu = QStringLiteral("調布市立中央図書館");
const QString kMitakaUrl = QStringLiteral("https://opac.example.mitaka/detail?id=0001");

class CliCalil : public ::testing::Test
{
protected:
    // Made fresh for each test, so Calil holdings, request logs and the cache folder do not carry
    // over between tests.
    CalilEnvironment env;

    // Mitaka is also one of the built-in libraries, while Chofu can only be named after Calil's
    // list for 東京都 has been fetched.
    void SetUp() override
    {
        const QString tokyo = QStringLiteral("東京都");
        env.calil().AddBuilding(tokyo, QStringLiteral("Tokyo_Mitaka"), QStringLiteral("東京都三鷹市"), kMitaka, true);
        env.calil().AddBuilding(tokyo, QStringLiteral("Tokyo_Chofu"), QStringLiteral("東京都調布市"), kChofu, true);
    }
};

} // namespace

// Parsing only: the word after --list-libraries is taken as the prefecture, but an option that
// follows it is not, and the prefecture stays empty.
TEST(CliOptions, ListLibrariesTakesAnOptionalPrefecture)
{
    const TCliOptions tokyo = ParseCliOptions({QStringLiteral("--list-libraries"), QStringLiteral("東京都")});
    EXPECT_TRUE(tokyo.listLibraries);
    EXPECT_EQ(tokyo.listPrefecture, QStringLiteral("東京都"));
    const TCliOptions all = ParseCliOptions({QStringLiteral("--list-libraries"), QStringLiteral("--config"), QStringLiteral("a.ini")});
    EXPECT_TRUE(all.listLibraries);
    EXPECT_EQ(all.listPrefecture, QString());
    EXPECT_EQ(all.configFile, QStringLiteral("a.ini"));
}

TEST_F(CliCalil, ListsEveryLibraryThatCanBeNamedAndHowItIsAsked)
{
    // Without a key the eight built-ins are listed in a fixed order, each asked through its own
    // catalogue, and Calil is never asked for a list.
    const QString withoutKey = env.WriteSettings({}, false);
    const CliOutcome builtIns = RunCli({QStringLiteral("--config"), withoutKey, QStringLiteral("--list-libraries")});
    EXPECT_EQ(builtIns.exitCode, 0) << builtIns.err.toStdString();
    EXPECT_EQ(builtIns.outText(), QStringLiteral("三鷹市立図書館\t東京都\tcatalogue\n品川区立図書館\t東京都\tcatalogue\n"
                                           "福生市立図書館\t東京都\tcatalogue\n稲城市立図書館\t東京都\tcatalogue\n"
                                           "羽村市図書館\t東京都\tcatalogue\n大阪市立図書館\t大阪府\tcatalogue\n"
                                           "大阪府立図書館\t大阪府\tcatalogue\n松江市立図書館\t島根県\tcatalogue\n"));
    EXPECT_TRUE(env.calil().libraryRequests().isEmpty());

    // With a key: the built-ins go through Calil, and the prefecture's
    // systems come from Calil, once; then from the kept list.
    const QString withKey = env.WriteSettings({});
    // With a key the five Tokyo built-ins map to Calil system ids, and Chofu, which only Calil
    // knows, follows them: six lines in all.
    const CliOutcome tokyo = RunCli({QStringLiteral("--config"), withKey, QStringLiteral("--list-libraries"), QStringLiteral("東京都")});
    EXPECT_EQ(tokyo.exitCode, 0) << tokyo.err.toStdString();
    EXPECT_EQ(tokyo.outText(), QStringLiteral("三鷹市立図書館\t東京都\tcalil:Tokyo_Mitaka\n品川区立図書館\t東京都\tcalil:Tokyo_Shinagawa\n"
                                        "福生市立図書館\t東京都\tcalil:Tokyo_Fussa\n稲城市立図書館\t東京都\tcalil:Tokyo_Inagi\n"
                                        "羽村市図書館\t東京都\tcalil:Tokyo_Hamura\n調布市立中央図書館\t東京都\tcalil:Tokyo_Chofu\n"));
    // The unfiltered listing still leaves exactly one list request, for 東京都. Tokyo comes from the
    // kept list, and the Osaka and Shimane built-ins are named without asking Calil.
    const CliOutcome all = RunCli({QStringLiteral("--config"), withKey, QStringLiteral("--list-libraries")});
    EXPECT_TRUE(all.outText().contains(QStringLiteral("調布市立中央図書館\t東京都\tcalil:Tokyo_Chofu\n")));
    EXPECT_TRUE(all.outText().endsWith(QStringLiteral("松江市立図書館\t島根県\tcalil:Shimane_Matsue\n")));
    EXPECT_EQ(env.calil().libraryRequests(), QStringList({QStringLiteral("東京都")}));

    // "東京" is not a full prefecture name, so the run fails with usage exit code 2 and names the
    // word it could not use.
    const CliOutcome unknown = RunCli({QStringLiteral("--config"), withKey, QStringLiteral("--list-libraries"), QStringLiteral("東京")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("東京")));
}

TEST_F(CliCalil, SearchesAListedCalilLibraryAndTheBuiltInsThroughCalil)
{
    // Done at once: the first answer is final, no poll to wait for.
    env.calil().SetRunningAnswers(0);
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Mitaka"), kMitakaUrl, {{QStringLiteral("本館"), QStringLiteral("貸出中")}});
    env.calil().SetStatus(kKokoro, QStringLiteral("Tokyo_Chofu"), QStringLiteral("Error"));
    const QString config = env.WriteSettings({});
    // Listing 東京都 first keeps Chofu's system id, so that --libraries can accept its name.
    ASSERT_EQ(RunCli({QStringLiteral("--config"), config, QStringLiteral("--list-libraries"), QStringLiteral("東京都")}).exitCode, 0);

    QProcess process;
    process.start(QStringLiteral(QUILLMOOR_CLI_PATH),
                  {QStringLiteral("--config"), config, QStringLiteral("--no-amazon"), QStringLiteral("--libraries"),
                   kMitaka + u',' + kChofu});
    ASSERT_TRUE(process.waitForStarted());
    // One ISBN-13 with hyphens and one ISBN-10, which come out as rows 1 and 2 in ISBN-10 form.
    process.write("978-4-10-101013-7\n4-00-310101-4\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // 調布 could not be asked for one book: the run says so and exits 4.
    EXPECT_EQ(process.exitCode(), 4) << err.toStdString();
    // Exactly one Calil error line for the whole run: Chofu's Error on こころ; Botchan's absence is
    // not an error.
    EXPECT_EQ(err.count(QStringLiteral("カーリル: ")), 1) << err.toStdString();
    // By default the table is Shift_JIS with CRLF line ends; each library adds a pair of columns
    // (link or ×, then status).
    const QStringList lines = DecodeCodePage(process.readAllStandardOutput(), kCodePageShiftJis).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("ISBN,書名,金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,三鷹市立図書館,三鷹市立図書館(状態),"
                                       "調布市立中央図書館,調布市立中央図書館(状態)"));
    // Mitaka holds こころ on loan, so its URL and 貸出中 fill its pair, while Chofu's pair reads エラー
    // with an empty status.
    EXPECT_EQ(lines[1], QStringLiteral("4101010137,,,,,\"貸出中: 三鷹市立図書館\",%1,貸出中,エラー,").arg(kMitakaUrl));
    // Held nowhere: 借りられる所 reads 蔵書なし and each library shows × with no status.
    EXPECT_EQ(lines[2], QStringLiteral("4003101014,,,,,蔵書なし,×,,×,"));

    // Every built-in beside it: nine libraries, all through Calil.
    const QString everyLibrary = QStringLiteral("三鷹市立図書館,品川区立図書館,福生市立図書館,稲城市立図書館,羽村市図書館,"
                                                "大阪市立図書館,大阪府立図書館,松江市立図書館,") + kChofu;
    // Eight built-ins plus Chofu make nine status columns. Exit code 4 comes from Chofu's error
    // again. No catalogue fake receives a request, so with a key every built-in is asked only
    // through Calil.
    const CliOutcome all = RunCli({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"), QStringLiteral("--quiet"),
                                   QStringLiteral("--encoding"), QStringLiteral("utf-8"), QStringLiteral("--libraries"),
                                   everyLibrary}, "4101010137\n");
    EXPECT_EQ(all.exitCode, 4) << all.err.toStdString();
    EXPECT_EQ(all.outText().section(u'\n', 0, 0).count(QStringLiteral("(状態)")), 9) << all.outText().toStdString();
    for (const CatalogueKind kind : AllCatalogueKinds())
        EXPECT_EQ(env.catalogue(kind).requestCount(), 0);
}

TEST_F(CliCalil, OnlyWritesTheRowsOfTheKindAskedForAndRefusesAnyOtherKind)
{
    const QString kBotchan = QStringLiteral("4003101014");
    const QString kTom = QStringLiteral("4873115655");
    const QString kNone = QStringLiteral("4000000020");
    env.calil().SetRunningAnswers(0);
    env.calil().Hold(kKokoro, QStringLiteral("Tokyo_Mitaka"), kMitakaUrl, {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
    env.calil().Hold(kBotchan, QStringLiteral("Tokyo_Chofu"), QStringLiteral("https://chofu.example/2"),
                     {{QStringLiteral("中央"), QStringLiteral("貸出中")}});
    env.calil().SetStatus(kTom, QStringLiteral("Tokyo_Chofu"), QStringLiteral("Error"));
    const QString config = env.WriteSettings({});
    ASSERT_EQ(RunCli({QStringLiteral("--config"), config, QStringLiteral("--list-libraries"), QStringLiteral("東京都")}).exitCode, 0);
    // Four books: こころ on the shelf at Mitaka, Botchan on loan at Chofu, the third failing at
    // Chofu, and the last held nowhere.
    const QByteArray input = (QStringList{kKokoro, kBotchan, kTom, kNone}.join(u'\n') + u'\n').toLatin1();
    // The ISBNs of the rows written, below the header that always stands.
    const auto only = [&](const QString& kind) {
        const CliOutcome run = RunCli({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"), QStringLiteral("--quiet"),
                                       QStringLiteral("--encoding"), QStringLiteral("utf-8"), QStringLiteral("--libraries"),
                                       kMitaka + u',' + kChofu, QStringLiteral("--only"), kind},
                                      input);
        EXPECT_EQ(run.exitCode, 4) << run.err.toStdString(); // 調布 failed for one book
        QStringList lines = run.outText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("ISBN,書名,金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,")));
        QStringList isbns;
        for (const QString& line : lines.mid(1))
            isbns.append(line.section(u',', 0, 0));
        return isbns;
    };
    // "available" takes only 貸出可; "held" takes both held books whatever their status; the failed
    // book is counted as "failed", not "missing", although no library holds it.
    EXPECT_EQ(only(QStringLiteral("available")), QStringList({kKokoro}));
    EXPECT_EQ(only(QStringLiteral("held")), QStringList({kKokoro, kBotchan}));
    EXPECT_EQ(only(QStringLiteral("missing")), QStringList({kNone}));
    EXPECT_EQ(only(QStringLiteral("failed")), QStringList({kTom}));

    // An unknown kind is refused before any search: exit 2, a message and a pointer to --help on
    // stderr, and nothing on stdout.
    const CliOutcome wrong = RunCli({QStringLiteral("--config"), config, QStringLiteral("--only"), QStringLiteral("lendable")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err, QStringLiteral("quillmoor-cli: --only takes available, held, missing or failed, not lendable\n"
                                        "詳しくは quillmoor-cli --help\n"));
    EXPECT_TRUE(wrong.out.isEmpty());
}

TEST_F(CliCalil, SaysUntilWhenItWaitsForTheBudgetAndCtrlCEndsTheWait)
{
    const QString config = env.WriteSettings({kMitaka});
    // The lambda returns the whole amount left, which spends the hour's budget in the file the
    // tool reads from the cache folder before the run starts.
    TCalilBudget(QDir(env.cacheFolder()).filePath(QStringLiteral("calil-budget")), FakeCalil::kAppKey,
                 std::make_shared<TServiceClock>())
        .Spend([](int left) { return left; });

    QProcess process;
    process.start(QStringLiteral(QUILLMOOR_CLI_PATH), {QStringLiteral("--config"), config, QStringLiteral("--no-amazon")});
    ASSERT_TRUE(process.waitForStarted());
    process.write("4101010137\n");
    process.closeWriteChannel();
    QString err;
    QElapsedTimer waited;
    waited.start();
    // Polls stderr in 100 ms steps for up to ten seconds until the tool reports that it is
    // waiting, and up to which time.
    while (!err.contains(QStringLiteral("まで待機中")) && waited.elapsed() < 10000) {
        process.waitForReadyRead(100);
        err += QString::fromUtf8(process.readAllStandardError());
    }
    EXPECT_TRUE(err.contains(QStringLiteral("quillmoor-cli: カーリルの上限のため "))) << err.toStdString();

    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(env.calil().checkRequestCount(), 0);
    // The table as far as it came: the book, no answer from the library.
    EXPECT_TRUE(DecodeCodePage(process.readAllStandardOutput(), kCodePageShiftJis).endsWith(QStringLiteral("4101010137,,,,,,,\r\n")));
}

TEST_F(CliCalil, TwoRunsThatCannotKeepTheCountAskCalilNothingAndSayWhy)
{
    // A folder where the count should be kept: no run can keep it there.
    ASSERT_TRUE(QDir().mkpath(QDir(env.cacheFolder()).filePath(QStringLiteral("calil-budget"))));
    const QString config = env.WriteSettings({kMitaka});
    QByteArray input;
    // Six hundred books, enough that a run keeping its own count would reach Calil; both runs work
    // on the same input at the same time.
    for (int i = 1; i <= 600; ++i)
        input += NumberedIsbn(i).toLatin1() + '\n';
    const QStringList arguments{QStringLiteral("--config"), config, QStringLiteral("--no-amazon"), QStringLiteral("--quiet"),
                                QStringLiteral("--encoding"), QStringLiteral("utf-8")};
    QProcess* first = StartCli(arguments, input);
    QProcess* second = StartCli(arguments, input);
    // Each run reports the failure once on a single stderr line, exits 4, still writes all 600
    // rows with エラー for the libraries, and Calil gets no check request.
    for (const CliOutcome& run : {FinishCli(first), FinishCli(second)}) {
        EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("quillmoor-cli: カーリル: カーリルへの問い合わせ回数を記録できないため")))
            << lines.first().toStdString();
        const QStringList rows = run.outText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
        ASSERT_EQ(rows.size(), 600);
        EXPECT_TRUE(rows.last().endsWith(QStringLiteral(",,,,,エラー,エラー,"))) << rows.last().toStdString();
    }
    EXPECT_EQ(env.calil().checkRequestCount(), 0);
}
