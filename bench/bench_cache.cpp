// The lookup cache, three measures:
//  1. the same search twice from the command line, against the fakes of
//     bench_search (every request waits DELAY_MS, the bookseller's too): the
//     first run asks everything and fills the lookup cache, the second takes
//     everything from it. Prints both wall times, their ratio (goal: the
//     second at most 1/20 of the first) and the requests the second run made
//     (goal 0);
//  2. 9,000 cached lookups (1,000 ISBNs x the book-data source and 8
//     libraries) as a search reads them, against a plain loop of one query
//     per ISBN and source in one transaction (goal: at most 1.2 times its
//     time; the median of 9 runs each, taken in turns);
//  3. a list of BOOKS x 8 libraries known entirely to the cache, searched
//     through the window (offscreen): the longest the main thread went
//     without turning its event loop from 検索開始 to the end of the search,
//     by a 5 ms timer's longest gap (goal <= 50 ms), and the search's wall
//     time against the command line's for the same search.
//
//   bench_cache [ISBNS] [DELAY_MS] [LIBRARIES]   all three; the first with these
//                                                (defaults: 1000, 20 ms, all 8)
//   bench_cache --only runs|reading|window [BOOKS]   one of them (BOOKS: 50,000)

#include "cache/cache_rows.h"
#include "cache/lookup_cache.h"
#include "cache/lookup_cache_reader.h"
#include "config/app_config.h"
#include "config/endpoints.h"
#include "gui/form_main.h"
#include "search/search_driver.h"
#include "support/bench_search_setup.h"
#include "support/numbered_isbn.h"
#include "support/scoped_cache_home.h"
#include "support/search_environment.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

int Requests(SearchEnvironment& env)
{
    int count = env.bookseller().RequestCount();
    for (const CatalogueKind kind : AllCatalogueKinds())
        count += env.catalogue(kind).requestCount();
    return count;
}

// Wall seconds of one run, or a negative number when it failed.
double RunCli(const BenchSearch& search, QByteArray& csv)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(QUILLMOOR_CLI_PATH), {QStringLiteral("--config"), search.config, QStringLiteral("--quiet")});
    cli.write(search.memo);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        return -1;
    csv = cli.readAllStandardOutput();
    return clock.nsecsElapsed() / 1e9;
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

int TwoRuns(int isbns, int delayMs, int libraries)
{
    const ScopedCacheHome cacheHome;
    SearchEnvironment env;
    const BenchSearch search = PrepareBenchSearch(env, isbns, delayMs, libraries);

    QByteArray firstCsv;
    QByteArray secondCsv;
    const double first = RunCli(search, firstCsv);
    const int firstRequests = Requests(env);
    const double second = RunCli(search, secondCsv);
    const int secondRequests = Requests(env) - firstRequests;
    if (first < 0 || second < 0) {
        std::fprintf(stderr, "bench_cache: a search failed\n");
        return 1;
    }
    std::printf("1. search of %d ISBNs, %d catalogues at %d ms per request, bookseller at the same delay\n", isbns,
                search.libraries, delayMs);
    std::printf("first run   %.3f s, %d requests\n", first, firstRequests);
    std::printf("second run  %.3f s, %d requests   (goal 0)\n", second, secondRequests);
    std::printf("second / first  %.4f = 1/%.0f   (goal <= 1/20)\n", second / first, first / second);
    std::printf("same CSV    %s\n\n", firstCsv == secondCsv ? "yes" : "NO");
    return firstCsv == secondCsv ? 0 : 1;
}

// Every library's catalogue as a search asks it, by name.
std::vector<TLookupCache::TLibraryKey> CatalogueKeys(const TAppConfig& config, int libraries)
{
    std::vector<TLookupCache::TLibraryKey> keys;
    for (const CatalogueKind kind : AllCatalogueKinds()) {
        if (int(keys.size()) < libraries)
            keys.push_back({LibraryNameOf(kind), Freshness::TVia::Catalogue,
                            config.GetEndpoints().BaseUrl(LibraryNameOf(kind))});
    }
    return keys;
}

// Fills the cache as a search of these ISBNs would: a record per book, and
// every third book held by each library.
void FillCache(const QString& path, const TLookupCache::TSourceKey& source,
               const std::vector<TLookupCache::TLibraryKey>& libraries, const QStringList& isbns)
{
    TLookupCache cache(path);
    for (qsizetype i = 0; i < isbns.size(); ++i) {
        TBookData book;
        book.Title = QStringLiteral("本 %1").arg(i);
        book.Amount = QStringLiteral("1000");
        book.PublicationDate = QStringLiteral("2020-01-01");
        book.SalesRank = QString::number(i + 1);
        book.Author = QStringLiteral("著者 %1").arg(i % 97);
        cache.PutBook(source, isbns[i], book);
        for (const TLookupCache::TLibraryKey& library : libraries)
            cache.PutHolding(library, isbns[i],
                             TLibraryAnswer::FromSearchResult(i % 3 == 0 ? library.origin + QStringLiteral("/r/%1").arg(i)
                                                                         : QString()));
    }
    cache.Flush();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same lookups one query at a time, in one transaction: what a plain
// script over the file does.
qsizetype PlainLoop(const QString& path, const TLookupCache::TSourceKey& source,
                    const std::vector<TLookupCache::TLibraryKey>& libraries, const QStringList& isbns)
{
    qsizetype found = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        const qint64 oldest = QDateTime::currentSecsSinceEpoch() - Freshness::kBookData.count();
        QSqlQuery books(db);
        books.setForwardOnly(true);
        books.prepare(QStringLiteral("SELECT %1 FROM books WHERE source = ? AND origin = ? AND isbn = ? AND fetched >= ?")
                          .arg(BookRowColumns()));
        for (const QString& isbn : isbns) {
            books.addBindValue(source.name);
            books.addBindValue(source.origin);
            books.addBindValue(isbn);
            books.addBindValue(oldest);
            books.exec();
            if (books.next()) {
                QStringList values;
                for (int column = 0; column < 13; ++column)
                    values.append(books.value(column).toString());
                found += values.size() == 13 ? 1 : 0;
            }
        }
        QSqlQuery holdings(db);
        holdings.setForwardOnly(true);
        holdings.prepare(QStringLiteral("SELECT %1 FROM holdings WHERE library = ? AND via = ? AND origin = ? AND isbn = ?")
                             .arg(HoldingRowColumns()));
        for (const TLookupCache::TLibraryKey& library : libraries) {
            for (const QString& isbn : isbns) {
                holdings.addBindValue(library.name);
                holdings.addBindValue(int(library.via));
                holdings.addBindValue(library.origin);
                holdings.addBindValue(isbn);
                holdings.exec();
                if (holdings.next()) {
                    QStringList values;
                    for (int column = 0; column < 5; ++column)
                        values.append(holdings.value(column).toString());
                    found += values.size() == 5 ? 1 : 0;
                }
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return found;
}

int Reading()
{
    const ScopedCacheHome cacheHome;
    SearchEnvironment env;
    TAppConfig config;
    env.LoadSettings(config, {});
    const TLookupCache::TSourceKey source{QStringLiteral("Amazon"), config.GetEndpoints().AmazonHost()};
    const auto libraries = CatalogueKeys(config, 8);
    QStringList isbns;
    for (int i = 0; i < 1000; ++i)
        isbns.append(NumberedIsbn(i));
    const QString path = cacheHome.lookupCacheFile();
    FillCache(path, source, libraries, isbns);

    std::vector<double> program;
    std::vector<double> plain;
    qsizetype programFound = 0;
    qsizetype plainFound = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer clock;
        clock.start();
        {
            TLookupCacheReader reader(path, {});
            programFound = reader.FreshBooks(source, isbns).size();
            for (const auto& library : libraries)
                programFound += reader.FreshHoldings(library, isbns).size();
        }
        program.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        plainFound = PlainLoop(path, source, libraries, isbns);
        plain.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double ratio = Median(program) / Median(plain);
    std::printf("2. 9,000 cached lookups (1,000 ISBNs x book data and 8 libraries), 9 runs each\n");
    std::printf("program's reading  min %.1f ms  median %.1f ms  (%lld answers)\n",
                *std::min_element(program.begin(), program.end()), Median(program), (long long)programFound);
    std::printf("plain query loop   min %.1f ms  median %.1f ms  (%lld answers)\n",
                *std::min_element(plain.begin(), plain.end()), Median(plain), (long long)plainFound);
    std::printf("ratio %.2f (goal <= 1.2): %s\n\n", ratio, Verdict(ratio <= 1.2));
    return programFound == 9000 && plainFound == 9000 ? 0 : 1;
}

int Window(int books)
{
    constexpr int kLibraries = 8;
    constexpr double kStallGoalMs = 50;
    const ScopedCacheHome cacheHome;
    SearchEnvironment env;
    QStringList libraryNames;
    for (const CatalogueKind kind : AllCatalogueKinds())
        libraryNames.append(LibraryNameOf(kind));
    const QString settings = env.WriteSettings(libraryNames);
    TAppConfig config;
    config.Load(settings);
    QStringList isbns;
    for (int i = 0; i < books; ++i)
        isbns.append(NumberedIsbn(i));
    FillCache(cacheHome.lookupCacheFile(), {QStringLiteral("Amazon"), config.GetEndpoints().AmazonHost()},
              CatalogueKeys(config, kLibraries), isbns);

    BenchSearch search;
    search.config = settings;
    search.memo = isbns.join(u'\n').toLatin1() + '\n';
    QByteArray csv;
    const double cli = RunCli(search, csv);

    TFormMain window(settings);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.MemoIsbn->setPlainText(isbns.join(u'\n'));
    TSearchDriver& driver = window.SearchDriver();
    QEventLoop loop;
    QObject::connect(&driver, &TSearchDriver::SearchFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    // Gaps that began before the command returned: its own work, the list
    // taken in and set up; and those after, while the cache is read.
    qint64 command = 0;
    qint64 commandEnd = std::numeric_limits<qint64>::max();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 at = clock.nsecsElapsed();
        if (last < commandEnd)
            command = std::max(command, at - last);
        else
            longest = std::max(longest, at - last);
        last = at;
    });
    tick.start();
    clock.start();
    window.ActionIsbnFind->trigger();
    commandEnd = clock.nsecsElapsed();
    if (driver.IsSearching())
        loop.exec();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - std::max(last, commandEnd));
    tick.stop();
    const double wall = end / 1e9;
    const double stallMs = std::max(longest, command) / 1e6;
    const bool complete = driver.DeliveredAnswers() == books * (kLibraries + 1) && Requests(env) == 0;

    std::printf("3. %d books x %d libraries, every answer in the cache, through the window\n", books, kLibraries);
    std::printf("longest stall of the main thread  %.1f ms (goal <= %.0f ms): %s\n", stallMs, kStallGoalMs,
                Verdict(stallMs <= kStallGoalMs));
    std::printf("  within the command (the list taken in and set up) %.1f ms, while the cache is read %.1f ms\n",
                command / 1e6, longest / 1e6);
    std::printf("window %.3f s, command line %.3f s: ratio %.2f\n", wall, cli, cli > 0 ? wall / cli : 0.0);
    std::printf("answers %d of %d, requests %d\n\n", driver.DeliveredAnswers(), books * (kLibraries + 1),
                Requests(env));
    return complete && cli > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--only") == 0) {
        const std::string only = argv[2];
        if (only == "runs")
            return TwoRuns(1000, 20, int(AllCatalogueKinds().size()));
        if (only == "reading")
            return Reading();
        if (only == "window")
            return Window(argc > 3 ? std::atoi(argv[3]) : 50000);
        std::fprintf(stderr, "bench_cache: --only runs|reading|window\n");
        return 2;
    }
    const int isbns = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 20;
    const int libraries = argc > 3 ? std::atoi(argv[3]) : int(AllCatalogueKinds().size());
    int status = TwoRuns(isbns, delayMs, libraries);
    status |= Reading();
    status |= Window(50000);
    return status;
}
