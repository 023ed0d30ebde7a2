// A keyless book-data search of 1,000 ISBNs against fake openBD and fake NDL
// Search, each answering after 20 ms: openBD knows 40 % of the books (with
// prices), NDL the other 600, and NDL is asked at its pace of one request a
// second.
//
// (a) NDL takes several ISBNs in one query: the search asks it by twenty.
//     Ideal: openBD requests x 20 ms + ceil(600 / 20) x 1 s.
// (b) NDL refuses such queries: after the one refused query, one ISBN a
//     request. Ideal: 600 x 1 s (about ten minutes).
//
// For each: the requests made, the wall time of the search (from "検索開始"
// to its end, through the search driver in this process) and its ratio to
// the ideal. Goal: each ratio at most 1.05, and (a) at most 35 NDL requests.
//
//   bench_bookdata [--only a|b]

#include "config/app_config.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "search/search_front_end.h"
#include "support/numbered_isbn.h"
#include "support/search_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kIsbns = 1000;
constexpr int kKnownToOpenBdPercent = 40;
constexpr int kDelayMs = 20;
constexpr double kNdlIntervalSeconds = 1.0; // the default of NdlIntervalMs
constexpr int kBatchIsbns = 20;

class SilentFrontEnd final : public TSearchFrontEnd
{
public:
    TMissingKeyAnswer ShowMissingKeyWarning(const QString&) override { return TMissingKeyAnswer::Stop; }
    void ShowCatalogueError(const QString& message, const QString& source, ErrorAnswered answered) override
    {
        std::fprintf(stderr, "bench_bookdata: %s: %s\n", qPrintable(source), qPrintable(message));
        answered({});
    }
};

struct Outcome
{
    bool ok = false;
    double wallSeconds = 0;
    int openBdRequests = 0;
    int ndlRequests = 0;
    int ndlBooks = 0;
};

Outcome RunSearch(bool ndlTakesBatches)
{
    SearchEnvironment env;
    env.openBd().SetDelay(std::chrono::milliseconds(kDelayMs));
    env.ndl().SetDelay(std::chrono::milliseconds(kDelayMs));
    env.ndl().RefuseBatches(!ndlTakesBatches);
    Outcome outcome;
    QStringList memo;
    for (int i = 0; i < kIsbns; ++i) {
        const QString isbn = NumberedIsbn(i);
        memo.append(isbn);
        // Spread evenly: four books in ten openBD knows.
        if ((i + 1) * kKnownToOpenBdPercent / 100 > i * kKnownToOpenBdPercent / 100) {
            env.openBd().AddBook({isbn, QStringLiteral("本 %1").arg(i), QStringLiteral("1000"), QStringLiteral("20200101")});
        } else {
            ++outcome.ndlBooks;
            env.ndl().AddBook({isbn, QStringLiteral("国会の本 %1").arg(i), QStringLiteral("1,500円"),
                               QStringLiteral("2018.7"), QStringLiteral("2018")});
        }
    }

    TAppConfig config;
    env.LoadSettings(config, {}, /*withAccessKey=*/false, SearchEnvironment::kOpenBdSource);
    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();
    SilentFrontEnd frontEnd;
    TSearchDriver driver(config, table, frontEnd);
    QEventLoop loop;
    QObject::connect(&driver, &TSearchDriver::SearchFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    driver.ActionIsbnFindExecute(memo);
    if (driver.IsSearching())
        loop.exec();
    outcome.wallSeconds = double(clock.nsecsElapsed()) / 1e9;
    outcome.ok = driver.FailedLookups() == 0 && driver.DeliveredAnswers() == kIsbns;
    outcome.openBdRequests = env.openBd().RequestCount();
    outcome.ndlRequests = int(env.ndl().Requests().size());
    return outcome;
}

void Print(const char* what, const Outcome& outcome, double idealSeconds)
{
    std::printf("%s\n", what);
    std::printf("  books for NDL %d; openBD requests %d, NDL requests %d\n", outcome.ndlBooks, outcome.openBdRequests,
                outcome.ndlRequests);
    std::printf("  wall time   %.3f s\n", outcome.wallSeconds);
    std::printf("  ideal       %.3f s\n", idealSeconds);
    std::printf("  ratio       %.3f\n", outcome.wallSeconds / idealSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool runBatched = true;
    bool runSingle = true;
    if (argc == 3 && std::strcmp(argv[1], "--only") == 0 && (argv[2] == std::string("a") || argv[2] == std::string("b"))) {
        runBatched = argv[2] == std::string("a");
        runSingle = !runBatched;
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bench_bookdata [--only a|b]\n");
        return 2;
    }
    std::printf("keyless search of %d ISBNs, %d %% known to openBD, %d ms per request at either service, "
                "NDL asked %.0f s apart\n",
                kIsbns, kKnownToOpenBdPercent, kDelayMs, kNdlIntervalSeconds);

    QStringList summary;
    if (runBatched) {
        const Outcome batched = RunSearch(true);
        if (!batched.ok) {
            std::fprintf(stderr, "bench_bookdata: the search (a) failed\n");
            return 1;
        }
        const double ideal = batched.openBdRequests * kDelayMs / 1000.0
                             + std::ceil(double(batched.ndlBooks) / kBatchIsbns) * kNdlIntervalSeconds;
        Print("(a) NDL takes twenty ISBNs a query", batched, ideal);
        summary.append(QStringLiteral("(a) ratio %1, NDL requests %2 (goal: ratio <= 1.05, requests <= 35)")
                           .arg(batched.wallSeconds / ideal, 0, 'f', 3)
                           .arg(batched.ndlRequests));
    }
    if (runSingle) {
        const Outcome single = RunSearch(false);
        if (!single.ok) {
            std::fprintf(stderr, "bench_bookdata: the search (b) failed\n");
            return 1;
        }
        const double ideal = single.ndlBooks * kNdlIntervalSeconds;
        Print("(b) NDL refuses them: one ISBN a request", single, ideal);
        summary.append(QStringLiteral("(b) ratio %1, NDL requests %2 (goal: ratio <= 1.05)")
                           .arg(single.wallSeconds / ideal, 0, 'f', 3)
                           .arg(single.ndlRequests));
    }
    for (const QString& line : summary)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
