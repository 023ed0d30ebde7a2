// The daily watch from the command line, as the system timer runs it:
// quillmoor-cli --watch over a list of 1,000 books at three libraries asked
// through a fake Calil, each run with the hour's whole budget (1,000 pairs)
// and 2 % of the pairs changing between runs. Figures of one run:
//   pairs asked per run against the budget (goal: exactly the budget, never
//   more, until the list is covered; then nothing until the pairs are due
//   again a day later);
//   the time of a run with nothing to ask, every pair fresh (goal <= 0.5 s);
//   the changes announced against those made among the pairs asked.
//
//   bench_watch

#include "calil/calil_budget.h"
#include "support/cache_aging.h"
#include "support/calil_environment.h"
#include "support/numbered_isbn.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <random>

namespace {

constexpr int kBooks = 1000;
constexpr int kBudget = 1000;
const char* const kSystems[] = {"Tokyo_Mitaka", "Tokyo_Shinagawa", "Tokyo_Inagi"};

struct TWatchRun
{
    int exitCode = -1;
    double seconds = 0;
    int pairs = 0;
    int changes = 0;
};

TWatchRun Watch(CalilEnvironment& env, const QString& config, const QString& list)
{
    const std::size_t before = env.calil().checkRequests().size();
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral(QUILLMOOR_CLI_PATH), {QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                                      QStringLiteral("--quiet"), QStringLiteral("--watch"), list});
    process.waitForFinished(600'000);
    TWatchRun run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.changes = int(process.readAllStandardOutput().count('\n'));
    const auto requests = env.calil().checkRequests();
    for (std::size_t i = before; i < requests.size(); ++i)
        run.pairs += requests[i].Pairs();
    return run;
}

// An hour goes by: the hour's count starts anew.
void AnHourLater(const CalilEnvironment& env) { QFile::remove(CalilBudgetFile(env.cacheFolder())); }

// A day goes by: what the cache remembers was asked a day earlier.
void ADayLater(const CalilEnvironment& env)
{
    AgeRememberedHoldings(env.cacheFolder(), 86400);
    AnHourLater(env);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CalilEnvironment env;
    env.calil().SetRunningAnswers(0);
    const TempFolder folder;
    qputenv("XDG_STATE_HOME", folder.file(QStringLiteral("state")).toUtf8());
    const QString config = env.WriteSettings({QStringLiteral("三鷹市立図書館"), QStringLiteral("品川区立図書館"),
                                              QStringLiteral("稲城市立図書館")});
    QByteArray lines;
    for (int book = 0; book < kBooks; ++book)
        lines += NumberedIsbn(book).toLatin1() + '\n';
    folder.write(QStringLiteral("watch.txt"), lines);
    const QString list = folder.file(QStringLiteral("watch.txt"));

    // Every pair out, held by half of the books; 2 % change between runs.
    std::mt19937 random(20261213u);
    const QStringList statuses{QStringLiteral("貸出中"), QStringLiteral("予約中")};
    const auto hold = [&](int book, const char* system, const QString& status) {
        env.calil().Hold(NumberedIsbn(book), QString::fromLatin1(system),
                         QStringLiteral("https://opac.example/%1/%2").arg(QString::fromLatin1(system)).arg(book),
                         {{QStringLiteral("本館"), status}});
    };
    for (int book = 0; book < kBooks; book += 2) {
        for (const char* system : kSystems)
            hold(book, system, statuses[book % 4 == 0 ? 0 : 1]);
    }
    int madeAvailable = 0;
    const auto change = [&] {
        madeAvailable = 0;
        std::uniform_int_distribution<int> pick(0, kBooks / 2 - 1);
        for (int i = 0; i < kBooks * 3 / 50; ++i) {
            const int book = 2 * pick(random);
            hold(book, kSystems[i % 3], QStringLiteral("貸出可"));
            ++madeAvailable;
        }
    };

    std::printf("watch of %d books x 3 libraries through Calil, budget %d pairs an hour:\n", kBooks, kBudget);
    bool met = true;
    for (int round = 1; round <= 3; ++round) {
        if (round > 1)
            AnHourLater(env);
        const TWatchRun run = Watch(env, config, list);
        const int expected = std::min(kBudget, 3 * kBooks - (round - 1) * kBudget);
        met = met && run.pairs == expected;
        std::printf("  run %d%s: %d pairs asked, budget %d: %s   (%.2f s, exit %d)\n", round,
                    round > 1 ? " (an hour after the last)" : "",
                    run.pairs, kBudget, run.pairs == expected ? "exactly the budget" : "MISSED", run.seconds,
                    run.exitCode);
    }
    const TWatchRun fresh = Watch(env, config, list);
    std::printf("  run with every pair fresh: %d pairs asked, %.3f s   (goal <= 0.5 s: %s)\n", fresh.pairs, fresh.seconds,
                fresh.pairs == 0 && fresh.seconds <= 0.5 ? "met" : "MISSED");

    // A day on, 2 % of the pairs back on the shelf: the first run asks the
    // oldest third, and tells of those among them.
    change();
    ADayLater(env);
    const TWatchRun day = Watch(env, config, list);
    std::printf("  a day later, %d pairs made available: %d pairs asked, %d changes announced (exit %d)\n",
                madeAvailable, day.pairs, day.changes, day.exitCode);
    std::printf("pairs per run %s the budget until the list was covered\n", met ? "kept exactly to" : "did NOT keep to");
    return met ? 0 : 1;
}
