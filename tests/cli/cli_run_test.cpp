/*
 * Tests the command-line search end to end: parsing with ParseCliOptions, exit statuses, what
 * reaches standard error, output encodings and the CSV bytes written. Most tests call RunCli with
 * arguments and standard-input bytes against a SearchEnvironment whose fake bookseller SetUp fills
 * with sample books. The Ctrl-C and manual tests use the built program and its manual page
 * directly. One test repeats a search in this process with TSearchDriver and TResultsTable and
 * requires the program's bytes to equal CsvBytesOf that table.
 */
#include "cli/cli_options.h"
#include "cli/cli_runner.h"
#include "cli/run_cli.h"
#include "cli/usage_error.h"
#include "config/app_config.h"
#include "results/csv_writer.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "search/search_front_end.h"
#include "support/numbered_isbn.h"
#include "support/search_environment.h"
#include "support/wait_until.h"
#include "util/code_page.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kKokoro = QStringLiteral("4101010137");
const QString kBotchan = QStringLiteral("4003101014");
const QString kMatsue = QStringLiteral("松江市立図書館");
const QString kInagi = QStringLiteral("稲城市立図書館");

class CliRun : public ::testing::Test
{
protected:
    SearchEnvironment env;

    // Runs before each test so bookseller lookups of the sample ISBNs return titles, which the CSV
    // checks such as 'こころ' rely on.
    void SetUp() override { env.bookseller().AddBooks(FakeBookseller::SampleBooks()); }

    // Standard input is empty unless a test passes its memo, so tests that expect a search always
    // give one.
    static CliOutcome Run(const QStringList& arguments, const QByteArray& input = QByteArray())
    {
        return RunCli(arguments, input);
    }
};

// A search of the same memo in this process, for the CSV the program should write.
class NoMessages final : public TSearchFrontEnd
{
public:
    // A missing key answers Stop and every catalogue error is answered at once with a default
    // answer, so the in-process search never waits for a person and runs to its end like the
    // program's.
    TMissingKeyAnswer ShowMissingKeyWarning(const QString&) override { return TMissingKeyAnswer::Stop; }
    void ShowCatalogueError(const QString&, const QString&, ErrorAnswered answered) override { answered({}); }
};

} // namespace

TEST(CliOptions, ParsesTheDocumentedInterface)
{
    // A trailing '-' is the input file name for standard input, and the comma-separated
    // --libraries value is split into names in the given order.
    const TCliOptions options = ParseCliOptions({QStringLiteral("--config"), QStringLiteral("a.ini"),
                                                 QStringLiteral("--libraries"), QStringLiteral("松江市立図書館,三鷹市立図書館"),
                                                 QStringLiteral("--no-amazon"), QStringLiteral("--output"),
                                                 QStringLiteral("out.csv"), QStringLiteral("--quiet"), QStringLiteral("-")});
    EXPECT_EQ(options.configFile, QStringLiteral("a.ini"));
    ASSERT_TRUE(options.libraries.has_value());
    EXPECT_EQ(*options.libraries, QStringList({QStringLiteral("松江市立図書館"), QStringLiteral("三鷹市立図書館")}));
    EXPECT_TRUE(options.noAmazon);
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.outputFile, QStringLiteral("out.csv"));
    EXPECT_EQ(options.inputFile, QStringLiteral("-"));
    // Three usage errors: an option whose value is missing, an unknown option, and a second
    // positional input.
    EXPECT_THROW(ParseCliOptions({QStringLiteral("--output")}), UsageError);
    EXPECT_THROW(ParseCliOptions({QStringLiteral("--colour")}), UsageError);
    EXPECT_THROW(ParseCliOptions({QStringLiteral("a"), QStringLiteral("b")}), UsageError);
}

TEST(CliOptions, BookDataNamesOneOfThreeSourcesAndNoAmazonMeansNone)
{
    // Unset means the settings decide the source. 'Amazon' is accepted as well as the lowercase
    // form used elsewhere. --no-amazon agrees with none but conflicts with openbd, which is a
    // usage error.
    EXPECT_FALSE(ParseCliOptions({}).bookData.has_value());
    EXPECT_EQ(ParseCliOptions({QStringLiteral("--book-data"), QStringLiteral("openbd")}).bookData, TBookDataSource::OpenBd);
    EXPECT_EQ(ParseCliOptions({QStringLiteral("--book-data"), QStringLiteral("Amazon")}).bookData, TBookDataSource::Amazon);
    EXPECT_EQ(ParseCliOptions({QStringLiteral("--book-data"), QStringLiteral("none"), QStringLiteral("--no-amazon")}).bookData,
              TBookDataSource::None);
    EXPECT_THROW(ParseCliOptions({QStringLiteral("--book-data"), QStringLiteral("calil")}), UsageError);
    EXPECT_THROW(ParseCliOptions({QStringLiteral("--book-data")}), UsageError);
    EXPECT_THROW(ParseCliOptions({QStringLiteral("--no-amazon"), QStringLiteral("--book-data"), QStringLiteral("openbd")}),
                 UsageError);
}

TEST_F(CliRun, ExitStatusesTellWhatHappened)
{
    // Settings for one library written with the default access-key flag, so a run here is not
    // stopped for a missing key.
    const QString config = env.WriteSettings({kMatsue});
    EXPECT_EQ(Run({QStringLiteral("--help")}).exitCode, 0);
    const CliOutcome usage = Run({QStringLiteral("--frobnicate")});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("--frobnicate")));

    // An unknown library is a usage error (2) and its name is echoed so the user sees which one.
    const CliOutcome unknown = Run({QStringLiteral("--config"), config, QStringLiteral("--libraries"),
                                   QStringLiteral("羽村市立図書館")}, "4101010137\n");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("羽村市立図書館"))) << unknown.err.toStdString();

    // A missing input file ends with 1. /dev/zero never ends, so it is stopped by the input size
    // limit that the message names.
    EXPECT_EQ(Run({QStringLiteral("--config"), config, env.folder().file(QStringLiteral("missing.txt"))}).exitCode, 1);
    const CliOutcome endless = Run({QStringLiteral("--config"), config, QStringLiteral("/dev/zero")});
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_TRUE(endless.err.contains(QStringLiteral("larger than 16 MiB"))) << endless.err.toStdString();
    // An output path inside a folder that doesn't exist also ends with 1.
    EXPECT_EQ(Run({QStringLiteral("--config"), config, QStringLiteral("--output"),
                   env.folder().file(QStringLiteral("no/such/folder.csv"))}, "4101010137\n").exitCode, 1);
}

TEST_F(CliRun, AFileThatCannotBeSettingsStopsTheRunAndStaysAsItWas)
{
    const QString list = env.folder().file(QStringLiteral("isbn.txt"));
    const QByteArray isbns("4101010137\n");
    env.folder().write(QStringLiteral("isbn.txt"), isbns);
    // The ISBN list given as settings: the run stops with 1, and the file must remain
    // byte-identical, so a failed load never writes settings over it.
    const CliOutcome notSettings = Run({QStringLiteral("--config"), list, list});
    EXPECT_EQ(notSettings.exitCode, 1);
    EXPECT_TRUE(notSettings.err.contains(QStringLiteral("\"%1\" is not a settings file").arg(list)))
        << notSettings.err.toStdString();
    EXPECT_EQ(env.folder().read(QStringLiteral("isbn.txt")), isbns);

    // Settings have a smaller limit than input (1 MiB against 16 MiB). No bookseller request is
    // made, since loading fails before any search.
    const CliOutcome endless = Run({QStringLiteral("--config"), QStringLiteral("/dev/zero"), list});
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_TRUE(endless.err.contains(QStringLiteral("larger than 1 MiB"))) << endless.err.toStdString();
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
}

TEST_F(CliRun, OutputToDevStdoutGoesDownThePipe)
{
    const QString config = env.WriteSettings({kMatsue});
    // /dev/stdout as a file name must still reach the captured standard output, so the CSV header
    // appears there.
    const CliOutcome result = Run({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                  QStringLiteral("--output"), QStringLiteral("/dev/stdout")}, "4101010137\n");
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("ISBN,")) << result.out.toStdString();
}

TEST_F(CliRun, ACatalogueThatCannotBeReachedIsOneLineNotOnePerIsbn)
{
    // Inagi refuses connections. Twenty ISBNs could yield twenty errors, but the test expects one
    // line and status 4. In each row the book columns are empty under --no-amazon, Inagi's column
    // holds the error and Matsue's shows ×.
    env.catalogue(CatalogueKind::Inagi).RefuseConnections();
    const QString config = env.WriteSettings({kInagi, kMatsue});
    QByteArray input;
    for (int i = 1; i <= 20; ++i)
        input += NumberedIsbn(i).toLatin1() + '\n';
    const CliOutcome result = Run({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                  QStringLiteral("--encoding"), QStringLiteral("utf-8")}, input);
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << result.err.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("quillmoor-cli: 稲城市立図書館: 接続できないため問い合わせを省略しました: 接続できません (")))
        << lines.first().toStdString();
    // Rows end in CR LF; mid(1) drops the header so exactly the twenty ISBN rows are counted.
    const QStringList rows = result.outText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(rows.size(), 20);
    for (const QString& row : rows)
        EXPECT_TRUE(row.endsWith(QStringLiteral(",,,,,エラー,×"))) << row.toStdString();
}

TEST_F(CliRun, WithoutANetworkTheWholeSearchIsOneLine)
{
    // With every connection refused, the keyless-source run reports one network line. Each row
    // then ends in six errors: the four book columns and the two library columns.
    env.RefuseEveryConnection();
    QByteArray input;
    for (int i = 1; i <= 5; ++i)
        input += NumberedIsbn(i).toLatin1() + '\n';
    const auto run = [&](const QString& config) {
        return Run({QStringLiteral("--config"), config, QStringLiteral("--encoding"), QStringLiteral("utf-8")}, input);
    };

    const CliOutcome keyless = run(env.WriteSettings({kInagi, kMatsue}, /*withAccessKey=*/false,
                                                     SearchEnvironment::kOpenBdSource));
    EXPECT_EQ(keyless.exitCode, 4) << keyless.err.toStdString();
    const QStringList lines = keyless.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << keyless.err.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("quillmoor-cli: ネットワークに接続できません ("))) << lines.first().toStdString();
    const QStringList rows = keyless.outText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(rows.size(), 5);
    for (const QString& row : rows)
        EXPECT_TRUE(row.endsWith(QStringLiteral(",エラー,エラー,エラー,エラー,エラー,エラー"))) << row.toStdString();

    // The bookseller's given-up batches, a line each otherwise, are in that line too.
    const CliOutcome withBookseller = run(env.WriteSettings({kInagi, kMatsue}));
    EXPECT_EQ(withBookseller.exitCode, 4);
    // Exactly one newline in all of standard error, so no per-batch bookseller lines slipped out
    // besides the network line.
    EXPECT_EQ(withBookseller.err.count(u'\n'), 1) << withBookseller.err.toStdString();
    EXPECT_TRUE(withBookseller.err.startsWith(QStringLiteral("quillmoor-cli: ネットワークに接続できません ("))) << withBookseller.err.toStdString();
}

TEST_F(CliRun, AMissingAccessKeyStopsBeforeAnyRequest)
{
    // Settings without an access key, with the bookseller as book source. The run stops with 3
    // before any bookseller or catalogue request and writes nothing to standard output.
    const QString config = env.WriteSettings({kMatsue}, /*withAccessKey=*/false);
    const CliOutcome result = Run({QStringLiteral("--config"), config}, "4101010137\n");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Amazon Access Key IDを登録しないと、Amazonの検索ができません。")));
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 0);

    // Without the bookseller no key is needed.
    EXPECT_EQ(Run({QStringLiteral("--config"), config, QStringLiteral("--no-amazon")}, "4101010137\n").exitCode, 0);
    // Request counts carry over from the stopped run, which made none, so Matsue's count of 1 is
    // this run's single lookup.
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    EXPECT_EQ(env.catalogue(CatalogueKind::Matsue).requestCount(), 1);
}

TEST_F(CliRun, ABooksellerBatchThatFailsEveryTryIsToldAndFailsTheRun)
{
    // The window leaves such a batch silent; a script must still learn of it.
    env.bookseller().FailFirstAttempts(3, 503);
    // No libraries and two ISBNs. Three bookseller requests in all, each failing with 503, produce
    // one message line and status 4, not a silent row of blanks.
    const CliOutcome result = Run({QStringLiteral("--config"), env.WriteSettings({})}, "4101010137\n4003101014\n");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.err.count(QStringLiteral("Amazon: サーバーがエラーを返しました (HTTP 503 Service Unavailable)")), 1)
        << result.err.toStdString();
    EXPECT_EQ(env.bookseller().RequestCount(), 3);
}

TEST_F(CliRun, AMissingKeyShowsTheWayToTheKeylessSource)
{
    const QString config = env.WriteSettings({}, /*withAccessKey=*/false, SearchEnvironment::kOpenBdSource);
    // The settings say openBD; the command line asks the bookseller anyway.
    const CliOutcome result = Run({QStringLiteral("--config"), config, QStringLiteral("--book-data"), QStringLiteral("amazon")},
                                 "4101010137\n");
    // Status 3 again. The second line names both --book-data openbd and the settings entry that
    // choose the keyless source, and openBD gets no request because the run stops first.
    EXPECT_EQ(result.exitCode, 3);
    const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << result.err.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Amazon Access Key IDを登録しないと")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("--book-data openbd")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("[BOOKDATA] Source=openBD")));
    EXPECT_EQ(env.openBd().RequestCount(), 0);
}

TEST_F(CliRun, WithoutAKeyTheKeylessSourceFillsTheBookColumns)
{
    env.openBd().AddBooks(FakeOpenBd::SampleBooks());
    env.ndl().AddBooks(FakeNdl::SampleBooks());
    const QByteArray memo = "4101010137\n4003101014\n4000000020\n";
    // The header names the keyless source and the ranking column stays empty. The third ISBN is
    // known only to the NDL fake, so its title, price and year must come from there.
    const QString expected = QStringLiteral(
        "ISBN,書名(openBD/NDL),金額,発売日,ﾗﾝｷﾝｸﾞ,松江市立図書館\r\n"
        "4101010137,こころ,432,1952-02-18,,×\r\n"
        "4003101014,坊っちゃん,518,1989-05,,×\r\n"
        "4000000020,国会図書館にだけある本,3200,2015,,×\r\n");

    // Chosen in the settings... (every run asks afresh: nothing remembered)
    const QString chosen = env.WriteSettings({kMatsue}, /*withAccessKey=*/false, SearchEnvironment::kOpenBdSource);
    const CliOutcome fromSettings =
        Run({QStringLiteral("--config"), chosen, QStringLiteral("--quiet"), QStringLiteral("--no-cache")}, memo);
    EXPECT_EQ(fromSettings.exitCode, 0) << fromSettings.err.toStdString();
    EXPECT_EQ(DecodeCodePage(fromSettings.out, kCodePageShiftJis), expected);

    // ...or for one run (the settings file is written anew).
    const QString plain = env.WriteSettings({kMatsue}, /*withAccessKey=*/false);
    const CliOutcome forTheRun = Run({QStringLiteral("--config"), plain, QStringLiteral("--book-data"),
                                     QStringLiteral("openbd"), QStringLiteral("--no-cache")}, memo);
    EXPECT_EQ(forTheRun.exitCode, 0) << forTheRun.err.toStdString();
    EXPECT_EQ(DecodeCodePage(forTheRun.out, kCodePageShiftJis), expected);
    EXPECT_EQ(env.bookseller().RequestCount(), 0);
    // Two openBD requests over two runs, each needing book data with --no-cache, mean one request
    // per run for all three ISBNs, and the bookseller is never asked.
    EXPECT_EQ(env.openBd().RequestCount(), 2);

    // A source that cannot be asked is named on standard error and fails the run.
    env.openBd().AnswerStatus(500);
    const CliOutcome failed = Run({QStringLiteral("--config"), plain, QStringLiteral("--quiet"), QStringLiteral("--no-cache"),
                                  QStringLiteral("--book-data"), QStringLiteral("openbd")}, memo);
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_EQ(failed.err.count(QStringLiteral("openBD: サーバーがエラーを返しました (HTTP 500 Internal Server Error)")), 1) << failed.err.toStdString();
    EXPECT_TRUE(DecodeCodePage(failed.out, kCodePageShiftJis).contains(QStringLiteral("4101010137,エラー,エラー,エラー,エラー,×\r\n")));
}

TEST_F(CliRun, WaitingForABusyNdlIsToldOnStandardErrorAndTheRunStillSucceeds)
{
    env.openBd().AddBooks(FakeOpenBd::SampleBooks());
    env.ndl().AddBooks(FakeNdl::SampleBooks());
    // The NDL fake is told to answer busy. The run must announce its wait on one standard-error
    // line, still fill the row, make two NDL requests and end with 0.
    env.ndl().AnswerBusy(429, 1, "1");
    const QString config = env.WriteSettings({}, /*withAccessKey=*/false, SearchEnvironment::kOpenBdSource);
    const CliOutcome result = Run({QStringLiteral("--config"), config, QStringLiteral("--quiet"), QStringLiteral("--no-cache")},
                                  "4003101014\n");
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << result.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("quillmoor-cli: 国立国会図書館サーチの混雑のため ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" まで待機中")));
    EXPECT_TRUE(DecodeCodePage(result.out, kCodePageShiftJis).contains(QStringLiteral("4003101014,坊っちゃん,518,1989-05,\r\n")));
    EXPECT_EQ(env.ndl().Requests().size(), 2);
}

TEST_F(CliRun, WritesTheSameCsvAsTheTableOfTheSameSearch)
{
    // Matsue holds one book and Inagi answers 404, so lookups fail for part of the table while
    // others succeed.
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
    env.catalogue(CatalogueKind::Inagi).AnswerStatus(404);
    const QString config = env.WriteSettings({kMatsue, kInagi});
    // Line ends of three kinds: CR LF, CR alone (old Mac files), LF.
    const QByteArray memo = "978-4-10-101013-7\r\n4-00-310101-4\rshort\n";

    // '-' reads the memo from standard input; the three line endings must all split it into the
    // same three entries the driver receives below.
    const CliOutcome result = Run({QStringLiteral("--config"), config, QStringLiteral("-")}, memo);
    // The search ran to its end, but lookups failed: a script must not take
    // the failures for "not held".
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    // One line per failed catalogue request on standard error, naming the library.
    EXPECT_EQ(result.err.count(kInagi + QStringLiteral(": サーバーがエラーを返しました (HTTP 404 Not Found)")), 2) << result.err.toStdString();

    // The same search in this process: settings loaded from the file the program read, columns
    // built from them, then the three memo lines searched until the driver stops.
    TAppConfig settings;
    settings.Load(config);
    TResultsTable table;
    table.SetConfig(settings);
    table.UpdateColumns();
    NoMessages quiet;
    TSearchDriver driver(settings, table, quiet);
    driver.ActionIsbnFindExecute({QStringLiteral("978-4-10-101013-7"), QStringLiteral("4-00-310101-4"),
                                  QStringLiteral("short")});
    ASSERT_TRUE(WaitUntil([&] { return !driver.IsSearching(); }));
    EXPECT_EQ(result.out, CsvBytesOf(table));
    const QString csv = DecodeCodePage(result.out, kCodePageShiftJis);
    EXPECT_TRUE(csv.contains(QStringLiteral("こころ")));
    // Inagi's column is last, so its error ends the two ISBN rows; Inagi's two 404 lines above
    // agree that 'short' makes no catalogue request.
    EXPECT_EQ(csv.count(QStringLiteral(",エラー\r\n")), 2) << csv.toStdString();

    // The same into a file.
    const QString output = env.folder().file(QStringLiteral("out.csv"));
    // Writing to a file with --quiet still ends with 4, and the file holds the same bytes as the
    // table's CSV.
    EXPECT_EQ(Run({QStringLiteral("--config"), config, QStringLiteral("--quiet"), QStringLiteral("--output"), output},
                  memo).exitCode, 4);
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), CsvBytesOf(table));
}

TEST_F(CliRun, CtrlCStopsTheSearchAndStillWritesThePartialTable)
{
    // Matsue's requests stall, so the search is still waiting on the catalogue when SIGINT
    // arrives, after the bookseller's single request has been answered.
    env.catalogue(CatalogueKind::Matsue).StallRequests();
    const QString config = env.WriteSettings({kMatsue});
    const QString output = env.folder().file(QStringLiteral("partial.csv"));
    QProcess process;
    process.start(QStringLiteral(QUILLMOOR_CLI_PATH),
                  {QStringLiteral("--config"), config, QStringLiteral("--output"), output});
    ASSERT_TRUE(process.waitForStarted());
    process.write("4101010137\n4003101014\n");
    ASSERT_TRUE(process.waitForBytesWritten(5000));
    process.closeWriteChannel();
    ASSERT_TRUE(env.catalogue(CatalogueKind::Matsue).WaitForRequests(1, std::chrono::seconds(10)));
    ASSERT_TRUE(WaitUntil([&] { return env.bookseller().RequestCount() == 1; }));
    QThread::msleep(200); // let the bookseller's answer land

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(process.exitCode(), 130) << process.readAllStandardError().toStdString();

    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString csv = DecodeCodePage(written.readAll(), kCodePageShiftJis);
    EXPECT_TRUE(csv.contains(QStringLiteral("こころ"))) << csv.toStdString();
    EXPECT_TRUE(csv.endsWith(QStringLiteral("518,1989-05-16,56789,\r\n"))) << csv.toStdString();
}

TEST(CliManual, StatesEveryOptionAndExitStatus)
{
    QFile page(QStringLiteral(QUILLMOOR_CLI_MANUAL));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // roff writes a hyphen in an option as "\-".
    const QString manual = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // Long options and short ones ("-h"), not hyphens inside words.
    const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    QStringList options;
    // Every option in CliUsage() must appear in bold in the manual and every exit status as a '.B
    // n' line. Requiring at least 13 names keeps a pattern that matched nothing from passing
    // silently.
    for (auto match = option.globalMatch(CliUsage()); match.hasNext();)
        options.append(match.next().captured());
    options.removeDuplicates();
    ASSERT_GE(options.size(), 13);
    for (const QString& name : std::as_const(options))
        EXPECT_TRUE(manual.contains(QStringLiteral("\\fB") + name + QStringLiteral("\\fR"))) << name.toStdString();
    for (const int status : {kCliDone, kCliFailure, kCliUsage, kCliMissingKey, kCliLookupsFailed, kCliInterrupted})
        EXPECT_TRUE(manual.contains(QStringLiteral(".B %1\n").arg(status))) << status;
    EXPECT_EQ(ParseCliOptions({QStringLiteral("--version")}).version, true);
    // The version output is pinned to this exact string, so changing it means changing the test.
    EXPECT_EQ(CliVersion(), QStringLiteral("quillmoor-cli 0.3.7.0"));
}

TEST_F(CliRun, WritesUtf8WhenAskedWithOrWithoutAMark)
{
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
    const QString config = env.WriteSettings({kMatsue});
    const QStringList common{QStringLiteral("--config"), config, QStringLiteral("--quiet"), QStringLiteral("--no-cache")};
    // The default output is Shift_JIS. The UTF-8 run must equal the same text re-encoded, and
    // --bom must add exactly EF BB BF in front.
    const CliOutcome sjis = Run(common, "4101010137\n");
    const CliOutcome utf8 = Run(common + QStringList{QStringLiteral("--encoding"), QStringLiteral("utf-8")}, "4101010137\n");
    const CliOutcome marked = Run(common + QStringList{QStringLiteral("--encoding"), QStringLiteral("utf-8"),
                                                      QStringLiteral("--bom")}, "4101010137\n");
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err.toStdString();
    const QString text = DecodeCodePage(sjis.out, kCodePageShiftJis);
    EXPECT_TRUE(text.contains(QStringLiteral("こころ")));
    EXPECT_EQ(utf8.out, text.toUtf8());
    EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + text.toUtf8());
    // A mark alone asks for UTF-8: code page 932 has none to give.
    EXPECT_EQ(Run(common + QStringList{QStringLiteral("--bom")}, "4101010137\n").out, marked.out);
    // An encoding name the program doesn't offer is a usage error, not a fallback to the default.
    EXPECT_EQ(Run({QStringLiteral("--encoding"), QStringLiteral("latin1")}).exitCode, 2);
}
