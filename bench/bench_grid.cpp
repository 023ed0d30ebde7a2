// The main window holding a long list, offscreen. Two measures:
//  (d) each sort command on 50,000 rows x 8 libraries asked through Calil,
//      from the command until the shown grid has painted the new order,
//      against a plain std::stable_sort of the same keys taken out
//      beforehand (goal: at most 5 times that), by this thread's CPU time
//      (the wall-clock ratio beside it); the goal is the grid's, with the
//      book's pane hidden, and the same follows with the pane shown, which
//      then shows the book now in the current row;
//  (e) the window's peak memory per row at 50,000 rows x 8 libraries:
//      the peak resident size (VmHWM) of a fresh process that shows the
//      window filled with them, minus that of a fresh process showing the
//      empty window, divided by the rows (goal: at most 1.5 KB).
//
// The rows are what a search remembered from the cache gives: title,
// author, publisher, price, date, rank and the bookseller's address; per
// library mostly not held, a lending status with the catalogue's record and
// its buildings now and then, a failure rarely; every answer with the time
// it was fetched. The book data comes in batches, as a search delivers it.
//
//   bench_grid [ROWS]              both measures (default 50,000 rows)
//   bench_grid --sort [ROWS]       (d) alone
//   bench_grid --memory [ROWS]     (e) alone
//   bench_grid --fill ROWS         a child of (e): prints its VmHWM in kB

#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "results/book_order.h"
#include "results/lending_status.h"
#include "results/row_standing.h"
#include "support/bench_timing.h"
#include "support/scoped_cache_home.h"
#include "support/search_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr double kSortGoal = 5.0;
// The machine is shared: the best of several runs is what the sort costs.
constexpr int kRuns = 9;
constexpr double kBytesPerRowGoal = 1.5 * 1024;

QStringList AllLibraries()
{
    QStringList libraries;
    for (const CatalogueKind kind : AllCatalogueKinds())
        libraries.append(LibraryNameOf(kind));
    return libraries;
}

// Fills the table as a search from the cache does: every book's data, then
// every library's answer.
void FillRows(TResultsTable& table, int rows, const QStringList& libraries)
{
    std::mt19937 random(20261213u);
    const QStringList words{QStringLiteral("猫"), QStringLiteral("銀河"), QStringLiteral("鉄道"), QStringLiteral("夜"),
                            QStringLiteral("海"), QStringLiteral("辺"), QStringLiteral("カフカ"), QStringLiteral("こころ"),
                            QStringLiteral("Python"), QStringLiteral("入門"), QStringLiteral("歴史"), QStringLiteral("物語")};
    const QStringList authors{QStringLiteral("夏目漱石"), QStringLiteral("宮沢賢治"), QStringLiteral("村上春樹"),
                              QStringLiteral("Guido van Rossum"), QStringLiteral("司馬遼太郎")};
    const QStringList publishers{QStringLiteral("新潮社"), QStringLiteral("岩波書店"), QStringLiteral("講談社"),
                                 QStringLiteral("オライリー・ジャパン")};
    const QStringList statuses = LendingStatusOrder();
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    std::uniform_int_distribution<int> answer(0, 19);
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);

    QStringList isbns;
    for (int i = 0; i < rows; ++i)
        isbns.append(QStringLiteral("4%1").arg(i, 8, 10, QChar(u'0')) + u'0');
    table.SetIsbnList(isbns);
    // The book data in batches, as a search delivers it: the window never
    // holds every delivery at once.
    constexpr int kBatch = 500;
    std::vector<TBookData> books;
    for (int i = 0; i < rows; ++i) {
        TBookData book;
        book.Isbn = isbns[i];
        book.Title = words[pick(random) % words.size()] + words[pick(random) % words.size()] + QStringLiteral("の") +
                     words[pick(random) % words.size()] + QStringLiteral(" %1").arg(i % 97);
        book.Author = authors[pick(random) % authors.size()];
        book.Publisher = publishers[pick(random) % publishers.size()];
        // Now and then a book without a price or a date; many share them.
        book.Amount = i % 50 == 7 ? QString() : QString::number(500 + pick(random) % 3000 / 10 * 10);
        book.PublicationDate = i % 40 == 3 ? QString()
                                           : QStringLiteral("%1-%2-%3")
                                                 .arg(1990 + pick(random) % 36)
                                                 .arg(1 + pick(random) % 12, 2, 10, QChar(u'0'))
                                                 .arg(1 + pick(random) % 28, 2, 10, QChar(u'0'));
        book.SalesRank = i % 30 == 5 ? QString() : QString::number(1 + pick(random) % 900'000);
        book.DetailPageUrl = QStringLiteral("https://www.amazon.co.jp/dp/") + book.Isbn;
        book.BookDataFetched = fetched;
        books.push_back(std::move(book));
        if (books.size() == kBatch || i == rows - 1) {
            table.SetAmazonData(books);
            books.clear();
        }
    }
    for (int i = 0; i < rows; ++i) {
        for (qsizetype library = 0; library < libraries.size(); ++library) {
            const int roll = answer(random);
            TLibraryAnswer given;
            if (roll < int(statuses.size())) {
                given = TLibraryAnswer::FromSearchResult(
                    QStringLiteral("https://www.library%1.example.lg.jp/opac/OPP1500?ID=%2&SELDATA=TOSHO")
                        .arg(library)
                        .arg(100'000 + i * 7 + library));
                given.Status = statuses[roll];
                given.Branches = {{QStringLiteral("中央図書館"), statuses[roll]}};
                if (roll % 2 == 0)
                    given.Branches.append({QStringLiteral("駅前分室"), statuses[(roll + 3) % statuses.size()]});
            } else if (roll == 19) {
                given = TLibraryAnswer::Failure(QStringLiteral("HTTP 500"));
            }
            given.Fetched = given.IsFailure() ? QDateTime() : fetched;
            table.SetLibraryAnswer(isbns[i], given, libraries[library]);
        }
    }
}

// A shown main window whose libraries are all asked through Calil (so with
// the summary column); nothing in it yet.
struct ShownWindow
{
    ScopedCacheHome cacheHome;
    QTemporaryDir folder;
    TFormMain window{folder.filePath(QStringLiteral("quillmoor.ini"))};

    bool Show(const QStringList& libraries)
    {
        window.Config().SetLibraryNames(libraries);
        window.GridBooks->UpdateColumns();
        window.GridBooks->Table().SetLibrariesWithLendingStatus(libraries);
        window.resize(1200, 900);
        window.show();
        return QTest::qWaitForWindowExposed(&window) && window.GridBooks->Table().ShowsAvailability();
    }
};

// ---- (d) the sorts ----

struct SortCommand
{
    const char* name;
    void (TGridBooks::*sort)();
};

// The keys of the current order as plain values, and a plain stable sort
// of them: what the comparators compare, taken out beforehand, record by
// record as the window reads them (the whole vectors would first line the
// records up in their order).
Timing PlainSort(const TResultsTable& table, int which)
{
    const auto time = [](auto& keys, auto less) {
        return Measure([&] { std::stable_sort(keys.begin(), keys.end(), less); });
    };
    if (which == 1) {
        std::vector<std::pair<std::u16string_view, quint32>> keys;
        for (qsizetype row = 0; row < table.RecordCount(); ++row) {
            const QString& date = table.BookAt(row).PublicationDate;
            keys.emplace_back(std::u16string_view(reinterpret_cast<const char16_t*>(date.utf16()), size_t(date.size())), quint32(row));
        }
        return time(keys, [](const auto& x, const auto& y) { return y.first < x.first; });
    }
    std::vector<std::pair<qint64, quint32>> keys;
    for (qsizetype row = 0; row < table.RecordCount(); ++row) {
        qint64 key = 0;
        if (which == 0) {
            key = -qint64(AmountSortValue(table.BookAt(row)));
        } else if (which == 2) {
            key = SalesRankSortValue(table.BookAt(row));
        } else {
            // Held first by best status and more libraries with it; then the
            // groups after the held rows.
            const TRowStanding& s = table.StandingAt(row);
            const qint64 group = s.IsHeld() ? s.BestRank : s.Pending > 0 ? 258 : s.Failed > 0 ? 257 : 256;
            key = group * 65536 + (s.IsHeld() ? 65535 - s.WithBest : 0);
        }
        keys.emplace_back(key, quint32(row));
    }
    return time(keys, [](const auto& x, const auto& y) { return x.first < y.first; });
}

bool MeasureSorts(int rows)
{
    ShownWindow shown;
    const QStringList libraries = AllLibraries();
    if (!shown.Show(libraries))
        return false;
    TGridBooks& grid = *shown.window.GridBooks;
    FillRows(grid.Table(), rows, libraries);
    QTest::qWait(3 * TFilteredRows::kFollowMs);

    const SortCommand commands[] = {
        {"price (金額)", &TGridBooks::SortByAmount},
        {"date (発売日)", &TGridBooks::SortByPublicationDate},
        {"rank (ランキング)", &TGridBooks::SortBySalesRank},
        {"借りられる所", &TGridBooks::SortByAvailability},
    };
    std::printf("(d) each sort of %d rows x %lld libraries through Calil, from the command until the shown\n"
                "    grid has painted it, against std::stable_sort of the same keys (best of %d runs each);\n"
                "    the goal is the grid's, the book's pane hidden; with the pane shown (as the window opens)\n"
                "    it also fills the pane with the book now in the current row:\n",
                rows, static_cast<long long>(libraries.size()), kRuns);
    bool met = true;
    for (const bool withPane : {false, true}) {
        if (shown.window.ActionViewBookPane->isChecked() != withPane)
            shown.window.ActionViewBookPane->trigger();
        QCoreApplication::processEvents();
        std::printf("  %s:\n", withPane ? "the window with the book's pane (for comparison)" : "the grid");
        for (int which = 0; which < int(std::size(commands)); ++which) {
            Timing best = Timing::Unmeasured();
            Timing plain = Timing::Unmeasured();
            for (int run = 0; run < kRuns; ++run) {
                // Each run starts from another order: the one the sort before left.
                (grid.*commands[(which + 1) % std::size(commands)].sort)();
                QCoreApplication::processEvents();
                plain.KeepBest(PlainSort(grid.Table(), which));
                best.KeepBest(Measure([&] {
                    (grid.*commands[which].sort)();
                    QCoreApplication::processEvents();
                }));
            }
            const double ratio = best.cpuMs / plain.cpuMs;
            if (!withPane)
                met = met && ratio <= kSortGoal;
            std::printf("    by %-16s CPU %6.2f ms (wall %6.2f), plain stable sort CPU %6.2f ms (wall %6.2f):"
                        " ratio %5.2f (wall %5.2f)",
                        commands[which].name, best.cpuMs, best.wallMs, plain.cpuMs, plain.wallMs, ratio,
                        best.wallMs / plain.wallMs);
            if (withPane)
                std::printf("\n");
            else
                std::printf(" (goal <= %.0f): %s\n", kSortGoal, ratio <= kSortGoal ? "met" : "NOT MET");
        }
    }
    return met;
}

// ---- (e) memory ----

qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The child: a shown window with `rows` rows, painted; prints its peak.
int Fill(int rows)
{
    ShownWindow shown;
    const QStringList libraries = AllLibraries();
    if (!shown.Show(libraries))
        return 1;
    if (rows > 0)
        FillRows(shown.window.GridBooks->Table(), rows, libraries);
    QTest::qWait(3 * TFilteredRows::kFollowMs);
    shown.window.GridBooks->viewport()->repaint();
    std::printf("%lld %lld\n", static_cast<long long>(StatusKb("VmHWM")), static_cast<long long>(StatusKb("VmRSS")));
    return 0;
}

bool ChildPeak(int rows, qint64& hwmKb, qint64& rssKb)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fill"), QString::number(rows)});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        return false;
    hwmKb = figures[0].toLongLong();
    rssKb = figures[1].toLongLong();
    return true;
}

bool MeasureMemory(int rows)
{
    qint64 emptyHwm = 0, emptyRss = 0, fullHwm = 0, fullRss = 0;
    if (!ChildPeak(0, emptyHwm, emptyRss) || !ChildPeak(rows, fullHwm, fullRss))
        return false;
    const double perRow = double(fullHwm - emptyHwm) * 1024 / rows;
    const double perRowNow = double(fullRss - emptyRss) * 1024 / rows;
    std::printf("(e) the window's memory at %d rows x 8 libraries, each in a fresh process:\n"
                "  empty window: peak %lld kB; filled: peak %lld kB (now %lld kB)\n"
                "  per row: peak %.0f bytes (now %.0f bytes): %.2f KB (goal <= %.1f KB): %s\n",
                rows, static_cast<long long>(emptyHwm), static_cast<long long>(fullHwm),
                static_cast<long long>(fullRss), perRow, perRowNow, perRow / 1024, kBytesPerRowGoal / 1024,
                perRow <= kBytesPerRowGoal ? "met" : "NOT MET");
    return perRow <= kBytesPerRowGoal;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0);
    if (mode == QStringLiteral("--fill"))
        return Fill(arguments.value(1).toInt());
    const bool only = mode.startsWith(QStringLiteral("--"));
    const int rows = std::max(1, arguments.value(only ? 1 : 0, QStringLiteral("50000")).toInt());
    bool ok = true;
    if (mode != QStringLiteral("--memory"))
        ok = MeasureSorts(rows) && ok;
    if (mode != QStringLiteral("--sort"))
        ok = MeasureMemory(rows) && ok;
    return ok ? 0 : 1;
}
