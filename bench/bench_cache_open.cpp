// Opening the lookup cache at 9,000, 100,000 and 1,000,000 entries (filled
// once with plain SQL and kept beside the program, in bench-data/): the
// time of each open, the median and the least of interleaved runs, and the
// ratio of the largest open to the smallest (goal: within 1.2x). Beside it,
// what the full check costs at each size: the open used to wait for it,
// now it runs on a thread of its own, and only after a program ended
// without closing the file, or once a day; and the open at 1,000,000
// entries when a program was killed and the check is due.
//
//   bench_cache_open [RUNS]   default 21

#include "cache/lookup_cache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool Exec(QSqlQuery& query, const QString& statement)
{
    if (query.exec(statement))
        return true;
    std::fprintf(stderr, "bench_cache_open: %s\n", qPrintable(statement));
    return false;
}

// Runs `work` on a plain connection of its own to the file.
template <typename Work>
bool OnPlainConnection(const QString& path, Work work)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = work(query);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return ok;
}

qint64 Entries(const QString& path)
{
    qint64 entries = -1;
    OnPlainConnection(path, [&](QSqlQuery& query) {
        if (query.exec(QStringLiteral("SELECT (SELECT count(*) FROM books) + (SELECT count(*) FROM holdings)"))
            && query.next())
            entries = query.value(0).toLongLong();
        return true;
    });
    return entries;
}

// A book and its answers from eight libraries: nine entries an ISBN, all
// fetched now, so that nothing is past its use.
bool Fill(const QString& path, qint64 entries)
{
    QFile::remove(path);
    { TLookupCache tables(path); } // the program's own tables
    const qint64 books = entries / 9;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return OnPlainConnection(path, [&](QSqlQuery& query) {
        return Exec(query, QStringLiteral("PRAGMA synchronous=OFF")) && Exec(query, QStringLiteral("BEGIN"))
               && Exec(query, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                             " INSERT INTO books SELECT 'openBD', 'https://api.openbd.jp',"
                                             " '978' || substr('000000000' || i, -10), 'title ' || i, '1200', '2020-01-01', '', '', %2,"
                                             " 'author', 'publisher', '', '', '', '', '' FROM n")
                                  .arg(books - 1)
                                  .arg(now))
               && Exec(query, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                             " INSERT INTO holdings SELECT 'library ' || (i % 8), 0,"
                                             " 'http://lib' || (i % 8) || '.example', '978' || substr('000000000' || (i / 8), -10), 1,"
                                             " 'http://lib.example/r/' || i, '', %2, '' FROM n")
                                  .arg(entries - books - 1)
                                  .arg(now))
               && Exec(query, QStringLiteral("COMMIT"));
    });
}

double OpenMs(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    TLookupCache cache(path);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!cache.IsUsable())
        return -1;
    return ms;
}

double CheckMs(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    OnPlainConnection(path, [](QSqlQuery& query) { return query.exec(QStringLiteral("PRAGMA quick_check")) && query.next(); });
    return timer.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const QDir data(QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data/cache-open"));
    QDir().mkpath(data.path());
    const std::vector<qint64> sizes{9000, 100000, 1000000};

    std::vector<QString> paths;
    for (const qint64 entries : sizes) {
        const QString path = data.filePath(QStringLiteral("lookups-%1.sqlite").arg(entries));
        if (Entries(path) != entries) {
            std::printf("filling %s with %lld entries...\n", qPrintable(path), static_cast<long long>(entries));
            std::fflush(stdout);
            if (!Fill(path, entries) || Entries(path) != entries) {
                std::fprintf(stderr, "bench_cache_open: could not fill %s\n", qPrintable(path));
                return 1;
            }
        }
        // The first open of a day checks and prunes in the background; the
        // opens measured are those of the rest of the day.
        TLookupCache first(path);
        first.SetQuietBeforePruning(std::chrono::milliseconds(0));
        first.WaitForUpkeep();
        paths.push_back(path);
    }

    std::vector<std::vector<double>> times(sizes.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            const double ms = OpenMs(paths[i]);
            if (ms < 0) {
                std::fprintf(stderr, "bench_cache_open: the cache at %s could not be used\n", qPrintable(paths[i]));
                return 1;
            }
            times[i].push_back(ms);
        }
    }

    std::printf("%10s %10s %12s %12s %12s\n", "entries", "file MB", "open median", "open least", "full check");
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double mb = (QFileInfo(paths[i]).size() + QFileInfo(paths[i] + QStringLiteral("-wal")).size()) / 1048576.0;
        std::printf("%10lld %10.1f %9.2f ms %9.2f ms %9.1f ms\n", static_cast<long long>(sizes[i]), mb,
                    Median(times[i]), *std::min_element(times[i].begin(), times[i].end()), CheckMs(paths[i]));
    }
    // A program that was killed left its marker: the open starts the full
    // check on its own thread and returns; the check is stopped when the
    // cache goes away (and the marker stays for the next open).
    const QString leftBehind = paths.back() + QStringLiteral(".open/killed-program");
    QFile(leftBehind).open(QIODevice::WriteOnly);
    std::vector<double> afterCrash;
    for (int run = 0; run < std::max(3, runs / 4); ++run)
        afterCrash.push_back(OpenMs(paths.back()));
    QFile::remove(leftBehind);
    std::printf("open at %lld entries after a crash, the check started in the background: %.2f ms (median)\n",
                static_cast<long long>(sizes.back()), Median(afterCrash));
    const double ratio = Median(times.back()) / Median(times.front());
    std::printf("open at %lld entries / at %lld (medians of %d runs): ratio %.2f (goal <= 1.2): %s\n",
                static_cast<long long>(sizes.back()), static_cast<long long>(sizes.front()), runs, ratio,
                ratio <= 1.2 ? "met" : "not met");
    return 0;
}
