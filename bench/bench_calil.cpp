// Searches in the eight built-in libraries, all asked through a fake Calil,
// on the real clock. Figures measured in one run:
//
// A search of N ISBNs, Calil answering "Running" once and then the result:
//   requests: /check requests made against the fewest possible, one start
//             and one poll for each of ceil(N x 8 / 100) sessions;
//   wall time: against the ideal, every session started at once and polled
//             once, 2 s later (Calil's interval).
//
// (f) Ten sessions side by side: 125 ISBNs x 8 libraries are 1,000 pairs,
//   ten full sessions (the whole hourly budget). Every /check answer leaves
//   the fake 100 ms after its request came, and each session answers
//   "Running" to its start and its first two polls. Polled one session after
//   the other, each round trip would hold up the sessions behind it; side by
//   side all ten take the time of one. Its floor is that one session's time:
//   the start's round trip, then three polls, each sent 2 s after the answer
//   before it and taking a round trip:
//       floor = 4 x 0.1 s + 3 x 2 s = 6.4 s.
//   (The list of 島根県 that confirms Matsue's id is asked once before, and
//   answered at once.) Goal: wall time / floor <= 1.05.
//
//   bench_calil [ISBNS]      both, the first with ISBNS (default 100)
//   bench_calil --only f     (f) alone

#include "search/calil_search_thread.h"
#include "config/app_config.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "search/search_front_end.h"
#include "support/bench_timing.h"
#include "support/calil_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

class Silent final : public TSearchFrontEnd
{
public:
    TMissingKeyAnswer ShowMissingKeyWarning(const QString&) override { return TMissingKeyAnswer::Stop; }
    void ShowCatalogueError(const QString&, const QString&, ErrorAnswered answered) override { answered({}); }
};

struct TRun
{
    double wallSeconds = 0;
    int requests = 0;
};

// Searches `isbns` ISBNs in the eight built-ins through the fake, which the
// caller has set up; nullopt (and a line on standard error) when an answer
// is missing or failed.
std::optional<TRun> Search(CalilEnvironment& env, int isbns)
{
    QStringList libraries;
    for (const CatalogueKind kind : AllCatalogueKinds())
        libraries.append(LibraryNameOf(kind));
    QStringList memo;
    for (int i = 0; i < isbns; ++i)
        memo.append(QStringLiteral("4%1").arg(i, 9, 10, QChar(u'0')));

    TAppConfig config;
    config.Load(env.WriteSettings(libraries));
    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();
    Silent frontEnd;
    TSearchDriver driver(config, table, frontEnd);
    driver.SetAmazonEnabled(false);

    TRun run;
    run.wallSeconds = SearchToEndSeconds(driver, memo);
    run.requests = env.calil().checkRequestCount();

    const int pairs = isbns * int(libraries.size());
    if (driver.DeliveredAnswers() != pairs || driver.FailedLookups() != 0) {
        std::fprintf(stderr, "bench_calil: %d of %d answers, %d failed\n", driver.DeliveredAnswers(), pairs,
                     driver.FailedLookups());
        return std::nullopt;
    }
    return run;
}

bool MeasureWhole(int isbns)
{
    CalilEnvironment env;
    env.calil().SetRunningAnswers(1);
    const std::optional<TRun> run = Search(env, isbns);
    if (!run)
        return false;
    const int pairs = isbns * 8;
    const int sessions = (pairs + kCalilPairsPerSession - 1) / kCalilPairsPerSession;
    const int fewest = sessions * 2;
    const double ideal = double(kCalilPollIntervalMs) / 1000.0;
    std::printf("search of %d ISBNs in 8 libraries through Calil (%d pairs)\n", isbns, pairs);
    std::printf("requests    %d made, %d fewest (%d sessions x 2)   ratio %.3f\n", run->requests, fewest, sessions,
                double(run->requests) / fewest);
    std::printf("wall time   %.3f s, ideal %.3f s                  ratio %.3f\n", run->wallSeconds, ideal,
                run->wallSeconds / ideal);
    return true;
}

bool MeasureSideBySide()
{
    constexpr int kIsbns = 125;
    constexpr int kSessions = kIsbns * 8 / kCalilPairsPerSession;
    constexpr auto kRoundTrip = std::chrono::milliseconds(100);
    constexpr int kPolls = 3;
    constexpr double kGoal = 1.05;

    CalilEnvironment env;
    env.calil().SetAnswerDelay(kRoundTrip);
    env.calil().SetRunningAnswers(kPolls); // the start and all polls but the last
    const std::optional<TRun> run = Search(env, kIsbns);
    if (!run)
        return false;
    const double roundTrip = double(kRoundTrip.count()) / 1000.0;
    const double floor = (kPolls + 1) * roundTrip + kPolls * double(kCalilPollIntervalMs) / 1000.0;
    const double ratio = run->wallSeconds / floor;
    std::printf("(f) %d sessions side by side, %lld ms round trip, a start and %d polls each: %d requests\n",
                kSessions, static_cast<long long>(kRoundTrip.count()), kPolls, run->requests);
    std::printf("    wall time %.3f s, floor %.3f s: ratio %.3f (goal <= %.2f): %s\n", run->wallSeconds, floor, ratio,
                kGoal, ratio <= kGoal ? "met" : "not met");
    return run->requests == kSessions * (kPolls + 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--only") == 0 && std::strcmp(argv[2], "f") == 0)
        return MeasureSideBySide() ? 0 : 1;
    const int isbns = argc > 1 ? std::atoi(argv[1]) : 100;
    const bool whole = MeasureWhole(isbns);
    const bool sideBySide = MeasureSideBySide();
    return whole && sideBySide ? 0 : 1;
}
