// Other editions of a reading list: 200 books, each with two other editions
// (a 文庫 and a 新装版), at three libraries asked through a fake Calil. Each
// book is on the shelf (貸出可) at two of the libraries and not held at the
// third, which holds its 文庫. Book data comes from NDL (the fake openBD knows
// none of them), NDL paced at its interval on a clock that runs 50 times as
// fast, Calil's polls likewise. Figures of one run:
//   NDL requests per book, book data included (goal <= 1.1 on the first
//   search, 0 on the second, a month's edition groups remembered);
//   Calil pairs asked for editions against the least that can do: every
//   other edition at the libraries where the book itself is not 貸出可.
//
//   bench_editions

#include "books/isbn.h"
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include "pacing/service_clock.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "support/bench_timing.h"
#include "support/calil_environment.h"
#include "support/numbered_isbn.h"
#include "support/recording_front_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kBooks = 200;
constexpr int kEditions = 2;
const QStringList kLibraries{QStringLiteral("三鷹市立図書館"), QStringLiteral("品川区立図書館"),
                             QStringLiteral("稲城市立図書館")};
const char* const kSystems[] = {"Tokyo_Mitaka", "Tokyo_Shinagawa", "Tokyo_Inagi"};

QString Isbn13Of(int number) { return Isbn10ToIsbn13(NumberedIsbn(number)); }

struct TRun
{
    double seconds = 0;
    int ndlRequests = 0;
    int calilPairs = 0;
    int extraPairs = 0;
    // Library cells where another edition does better than the book.
    int betterCells = 0;
};

TRun Search(CalilEnvironment& env, TAppConfig& config, TLookupCache& cache, const QStringList& memo)
{
    const int ndlBefore = int(env.search().ndl().Requests().size());
    int pairsBefore = 0;
    for (const FakeCalil::Request& request : env.calil().checkRequests())
        pairsBefore += request.start ? request.Pairs() : 0;
    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();
    RecordingFrontEnd frontEnd;
    TSearchDriver driver(config, table, frontEnd);
    driver.SetServiceClock(TServiceClock::Accelerated(50));
    driver.SetLookupCache(&cache);
    TRun run;
    run.seconds = SearchToEndSeconds(driver, memo);
    run.ndlRequests = int(env.search().ndl().Requests().size()) - ndlBefore;
    for (const FakeCalil::Request& request : env.calil().checkRequests())
        run.calilPairs += request.start ? request.Pairs() : 0;
    run.calilPairs -= pairsBefore;
    run.extraPairs = driver.ExtraEditionPairs();
    for (int row = 1; row <= table.RecordCount(); ++row) {
        for (int column = table.FirstLibraryColumn(); column < table.GridColumnCount(); ++column)
            run.betterCells += table.BetterEditionAt(column, row) ? 1 : 0;
    }
    if (!frontEnd.errors.isEmpty())
        std::fprintf(stderr, "bench_editions: %s\n", qPrintable(frontEnd.errors.join(u'\n')));
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CalilEnvironment env;
    env.calil().SetRunningAnswers(0);
    QStringList memo;
    for (int book = 0; book < kBooks; ++book) {
        const QString title = QStringLiteral("作品%1番の物語").arg(book);
        const QString first = Isbn13Of(book);
        env.search().ndl().AddBooks({
            {first, title, QStringLiteral("1,800円"), QStringLiteral("2010.4"), QStringLiteral("2010")},
            {Isbn13Of(10000 + book), title, QStringLiteral("600円"), QStringLiteral("2015.4"), QStringLiteral("2015"), {},
             {}, {}, QStringLiteral("新潮文庫"), QStringLiteral("新潮社")},
            {Isbn13Of(20000 + book), title, QStringLiteral("2,000円"), QStringLiteral("2020.4"), QStringLiteral("2020"),
             {}, {}, QStringLiteral("新装版")},
        });
        memo.append(NumberedIsbn(book));
        const int missing = book % 3;
        for (int library = 0; library < 3; ++library) {
            const QString system = QString::fromLatin1(kSystems[library]);
            if (library != missing)
                env.calil().Hold(NumberedIsbn(book), system, QStringLiteral("https://opac.example/%1/%2").arg(system).arg(book),
                                 {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
            else
                env.calil().Hold(NumberedIsbn(10000 + book), system,
                                 QStringLiteral("https://opac.example/%1/b%2").arg(system).arg(book),
                                 {{QStringLiteral("本館"), QStringLiteral("貸出可")}});
        }
    }
    const QString settings = env.WriteSettings(kLibraries);
    {
        QFile file(settings);
        if (!file.open(QIODevice::Append))
            return 2;
        file.write("[BOOKDATA]\r\nSource=openBD\r\nEditions=1\r\n");
    }
    TAppConfig config;
    config.Load(settings);
    TLookupCache cache(QDir(env.cacheFolder()).filePath(QStringLiteral("lookups.sqlite")));

    const int minimum = kBooks * 1 * kEditions;
    std::printf("%d books, %d other editions each, %d libraries through Calil, NDL every %d ms (clock x50):\n", kBooks,
                kEditions, int(kLibraries.size()), config.GetNdlIntervalMs());
    const TRun first = Search(env, config, cache, memo);
    const double firstPerBook = double(first.ndlRequests) / kBooks;
    const int ownPairs = kBooks * int(kLibraries.size());
    std::printf("  first search: %d NDL requests, %.3f per book (goal <= 1.1: %s)\n", first.ndlRequests, firstPerBook,
                firstPerBook <= 1.1 ? "met" : "MISSED");
    std::printf("  Calil pairs: %d for the books, %d for other editions against the least %d: %.2f   "
                "(%d cells show another edition 貸出可; %.1f s)\n",
                first.calilPairs - first.extraPairs, first.extraPairs, minimum, double(first.extraPairs) / minimum,
                first.betterCells, first.seconds);
    QFile::remove(QDir(env.cacheFolder()).filePath(QStringLiteral("calil-budget")));
    const TRun second = Search(env, config, cache, memo);
    std::printf("  second search: %d NDL requests, %.3f per book (goal 0: %s); %d Calil pairs; %d cells show another "
                "edition   (%.2f s)\n",
                second.ndlRequests, double(second.ndlRequests) / kBooks, second.ndlRequests == 0 ? "met" : "MISSED",
                second.calilPairs, second.betterCells, second.seconds);
    const bool met = firstPerBook <= 1.1 && second.ndlRequests == 0 && first.extraPairs == minimum
                     && first.calilPairs == ownPairs + minimum && first.betterCells == kBooks
                     && second.betterCells == kBooks;
    return met ? 0 : 1;
}
