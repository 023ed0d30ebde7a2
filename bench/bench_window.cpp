// The window under load, offscreen. Three measures:
//  1. the same search as bench_search, once through quillmoor-cli and twice
//     through the main window in this process, the second time with a kind
//     chosen in the filter bar, which then follows every answer: the CPU
//     time of each (the fake servers run in a child process, so none counts
//     them);
//  2. filling a shown results grid of 5,000 rows x 8 libraries from 40,500
//     deliveries, each followed by a turn of the event loop as in a real
//     search: its CPU time;
//  3. the filter bar of a shown window of 50,000 rows x 8 libraries asked
//     through Calil (so with the summary column): each kind chosen, then a
//     title and an ISBN typed a key at a time, each from the reader's input
//     until the grid has painted the rows shown.
//
//   bench_window [ISBNS] [DELAY_MS] [LIBRARIES]   defaults: 1000, 20 ms, all 8
//   bench_window --filter                          the third measure alone

#include "books/isbn.h"
#include "config/app_config.h"
#include "gui/filter_bar.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "search/search_driver.h"
#include "support/bench_rows.h"
#include "support/bench_search_setup.h"
#include "support/scoped_cache_home.h"
#include "support/search_environment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The child: the fakes, until its standard input closes.
int Serve(int isbns, int delayMs, int libraries)
{
    QCoreApplication app(*new int(1), new char*[1]{const_cast<char*>("serve")});
    SearchEnvironment env;
    const BenchSearch search = PrepareBenchSearch(env, isbns, delayMs, libraries);
    const QString memo = env.folder().file(QStringLiteral("memo.txt"));
    env.folder().write(QStringLiteral("memo.txt"), search.memo);
    std::printf("%s\n%s\n", search.config.toUtf8().constData(), memo.toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

double CliCpuSeconds(const QString& config, const QString& memo, double& wall)
{
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    QProcess cli;
    cli.setStandardInputFile(memo);
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(QUILLMOOR_CLI_PATH), {QStringLiteral("--config"), config, QStringLiteral("--quiet")});
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        return -1;
    wall = clock.nsecsElapsed() / 1e9;
    return CpuSeconds(RUSAGE_CHILDREN) - before;
}

// With `kind`, the filter bar shows only rows of that kind from the start.
double WindowCpuSeconds(const QString& config, const QString& memo, double& wall,
                        const QString& kind = QString())
{
    QFile file(memo);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString lines = QString::fromUtf8(file.readAll());
    const double before = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    TFormMain window(config);
    window.show();
    if (!kind.isEmpty())
        window.FilterBar->ComboKind->setCurrentIndex(window.FilterBar->ComboKind->findText(kind));
    window.MemoIsbn->setPlainText(lines);
    // The program's own kind of loop: it sleeps until something happens.
    QEventLoop loop;
    QObject::connect(&window.SearchDriver(), &TSearchDriver::SearchFinished, &loop, &QEventLoop::quit);
    window.ActionIsbnFind->trigger();
    if (window.SearchDriver().IsSearching())
        loop.exec();
    wall = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds(RUSAGE_SELF) - before;
    // The grid must have been filled, or the measure is of nothing.
    if (window.GridBooks->GetCellText(1, 1).trimmed().isEmpty())
        return -1;
    // A filter must have followed the answers to the last.
    if (!kind.isEmpty()) {
        QTest::qWait(2 * TFilteredRows::kFollowMs);
        if (window.GridBooks->RowCount() < 3)
            return -1;
    }
    return cpu;
}

double FillCpuSeconds(int rows, int libraries, int& deliveries)
{
    TAppConfig config;
    QStringList names;
    for (const CatalogueKind kind : AllCatalogueKinds())
        if (names.size() < libraries)
            names.append(LibraryNameOf(kind));
    config.SetLibraryNames(names);
    TGridBooks grid;
    grid.SetConfig(config);
    grid.UpdateColumns();
    grid.resize(1000, 700);
    grid.show();
    if (!QTest::qWaitForWindowExposed(&grid))
        return -1;

    QStringList isbns;
    for (int i = 0; i < rows; ++i)
        isbns.append(QStringLiteral("4%1").arg(i, 8, 10, QChar(u'0')) + u'0');
    const double before = CpuSeconds(RUSAGE_SELF);
    grid.SetIsbnList(isbns);
    deliveries = 0;
    for (int first = 0; first < rows; first += 10) {
        std::vector<TBookData> batch;
        for (int i = first; i < std::min(rows, first + 10); ++i) {
            TBookData book;
            book.Isbn = isbns[i];
            book.Title = QStringLiteral("本 %1").arg(i);
            book.Amount = QStringLiteral("1000");
            batch.push_back(book);
        }
        grid.SetAmazonData(batch);
        ++deliveries;
        QCoreApplication::processEvents();
    }
    for (const QString& name : std::as_const(names)) {
        for (int i = 0; i < rows; ++i) {
            grid.SetLibraryResult(isbns[i], i % 3 == 0 ? QStringLiteral("http://lib.example/r") : QString(), name);
            ++deliveries;
            QCoreApplication::processEvents();
        }
    }
    QTest::qWait(40); // the last frame
    return CpuSeconds(RUSAGE_SELF) - before;
}

constexpr double kFilterGoalMs = 50;

// Wall time of one step of the reader's, until the grid has painted what it
// brought: the event loop runs until nothing is left for it.
struct FilterStep
{
    double ms = 0;
    int paints = 0;
};

class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

template <typename Step>
FilterStep TimeStep(QWidget* viewport, Step step)
{
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    step();
    QCoreApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    viewport->removeEventFilter(&counter);
    return {ms, counter.paints};
}

void PrintStep(const QString& what, const FilterStep& step, const TFormMain& window)
{
    // A key that leaves the same rows shown has nothing to paint.
    std::printf("  %7.2f ms  %s: %s   %d paint%s   goal <= %.0f ms: %s\n", step.ms, qPrintable(what),
                qPrintable(window.FilterBar->LabelCount->text()), step.paints, step.paints == 1 ? "" : "s",
                kFilterGoalMs, step.ms <= kFilterGoalMs ? "met" : "MISSED");
}

// A key as the reader types it: Backspace, or a character.
void Key(QLineEdit* edit, QChar c)
{
    QKeyEvent key(QEvent::KeyPress, c == u'\b' ? Qt::Key_Backspace : 0, Qt::NoModifier,
                  c == u'\b' ? QString() : QString(c));
    QApplication::sendEvent(edit, &key);
}


bool MeasureFilterBar(int rows)
{
    const ScopedCacheHome cacheHome;
    const QTemporaryDir folder;
    TFormMain window(folder.filePath(QStringLiteral("quillmoor.ini")));
    QStringList libraries;
    for (const CatalogueKind kind : AllCatalogueKinds())
        libraries.append(LibraryNameOf(kind));
    window.Config().SetLibraryNames(libraries);
    window.GridBooks->UpdateColumns();
    TResultsTable& table = window.GridBooks->Table();
    table.SetLibrariesWithLendingStatus(libraries);
    window.resize(1200, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !table.ShowsAvailability())
        return false;
    QStringList isbns;
    for (int i = 0; i < rows; ++i)
        isbns.append(QStringLiteral("4%1").arg(i, 8, 10, QChar(u'0')) + u'0');
    std::mt19937 random(20261209u);
    FillAnsweredRows(table, isbns, libraries, random);
    QTest::qWait(3 * TFilteredRows::kFollowMs);

    std::printf("filter bar of a shown window, %d rows x %lld libraries through Calil:\n", rows,
                static_cast<long long>(libraries.size()));
    QComboBox* kinds = window.FilterBar->ComboKind;
    QWidget* viewport = window.GridBooks->viewport();
    for (int index = 1; index <= kinds->count(); ++index) {
        const int chosen = index % kinds->count();
        const FilterStep step = TimeStep(viewport, [&] { kinds->setCurrentIndex(chosen); });
        PrintStep(QStringLiteral("kind %1").arg(kinds->itemText(chosen)), step, window);
    }
    // A title typed, then taken back; an ISBN typed with its hyphens.
    QLineEdit* edit = window.FilterBar->EditText;
    const QString title = table.Books()[size_t(rows / 3)].Title.trimmed();
    const QString isbn13 = Isbn10ToIsbn13(table.Books()[size_t(rows / 2)].Isbn);
    const QString hyphenated = isbn13.left(3) + u'-' + isbn13.mid(3, 1) + u'-' + isbn13.mid(4, 4);
    const QString keys = title.left(4) + QString(4, u'\b') + hyphenated + QString(hyphenated.size(), u'\b');
    double worst = 0;
    for (const QChar c : keys) {
        const FilterStep step = TimeStep(viewport, [&] { Key(edit, c); });
        worst = std::max(worst, step.ms);
        PrintStep(c == u'\b' ? QStringLiteral("Backspace -> \"%1\"").arg(edit->text())
                              : QStringLiteral("key '%1' -> \"%2\"").arg(c).arg(edit->text()),
                  step, window);
    }
    std::printf("  slowest keystroke %.2f ms   (goal <= %.0f ms)\n", worst, kFilterGoalMs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0)
        return Serve(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--filter") == 0)
        return MeasureFilterBar(50'000) ? 0 : 1;
    const int isbns = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 20;
    const int libraries = argc > 3 ? std::atoi(argv[3]) : int(AllCatalogueKinds().size());

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), QString::number(isbns), QString::number(delayMs), QString::number(libraries)});
    if (!server.waitForStarted() || !server.waitForReadyRead(60000)) {
        std::fprintf(stderr, "bench_window: the fake servers did not start\n");
        return 1;
    }
    while (server.canReadLine() == false)
        server.waitForReadyRead(1000);
    const QString config = QString::fromUtf8(server.readLine()).trimmed();
    while (server.canReadLine() == false)
        server.waitForReadyRead(1000);
    const QString memo = QString::fromUtf8(server.readLine()).trimmed();

    // Each run starts from an empty lookup cache of its own, so both ask
    // every request and both write their answers back.
    double cliWall = 0;
    double windowWall = 0;
    double filteredWall = 0;
    double cli = -1;
    double window = -1;
    double filtered = -1;
    const QString filterKind = QStringLiteral("どこかにある");
    {
        const ScopedCacheHome cacheHome;
        cli = CliCpuSeconds(config, memo, cliWall);
    }
    {
        const ScopedCacheHome cacheHome;
        window = WindowCpuSeconds(config, memo, windowWall);
    }
    {
        const ScopedCacheHome cacheHome;
        filtered = WindowCpuSeconds(config, memo, filteredWall, filterKind);
    }
    server.closeWriteChannel();
    server.waitForFinished(10000);
    if (cli < 0 || window < 0 || filtered < 0) {
        std::fprintf(stderr, "bench_window: a search failed\n");
        return 1;
    }
    std::printf("search of %d ISBNs, %d catalogues at %d ms per request, bookseller at the same delay\n", isbns,
                libraries, delayMs);
    std::printf("command line  CPU %.3f s  (wall %.3f s)\n", cli, cliWall);
    std::printf("window        CPU %.3f s  (wall %.3f s)\n", window, windowWall);
    std::printf("window / command line CPU ratio  %.2f   (goal <= 2)\n", window / cli);
    std::printf("window, filter %s  CPU %.3f s  (wall %.3f s)\n", qPrintable(filterKind), filtered, filteredWall);
    std::printf("window with the filter / command line CPU ratio  %.2f   (goal <= 2)\n", filtered / cli);

    int deliveries = 0;
    const double fill = FillCpuSeconds(5000, 8, deliveries);
    std::printf("filling 5000 rows x 8 libraries from %d deliveries: CPU %.3f s   (goal <= 0.5 s)\n", deliveries,
                fill);
    if (!MeasureFilterBar(50'000)) {
        std::fprintf(stderr, "bench_window: the window of 50,000 rows did not come up\n");
        return 1;
    }
    return 0;
}
