/*
 * Runs TLookupCache and TLookupCacheReader against a SQLite file in a temporary folder, with a
 * clock the fixture moves through its now field. The tests cover how long each kind of answer
 * stays fresh and that failures are not stored. They also cover a damaged file, a locked file, two
 * writers on separate threads, tables of the previous layout gaining the new fields, and a reader
 * keeping the view of its first read. Most tests write with one cache object and read with a new
 * one, so only what reached the file is seen.
 */
#include "cache_test_keys.h"
#include "cache/lookup_cache.h"
#include "cache/lookup_cache_reader.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;


// A catalogue of the two writers, each at an address of its own.
TLookupCache::TLibraryKey CatalogueKey(const QString& library)
{
    // Each library name also gets its own origin address, so the two writers' keys differ in both
    // name and address.
    return {library, Freshness::TVia::Catalogue, QStringLiteral("http://") + library + QStringLiteral(".lib.example")};
}

class LookupCacheTest : public ::testing::Test
{
protected:
    // Declared before path, which reads it, because members are built in declaration order.
    TempFolder folder;
    QString path = folder.file(QStringLiteral("quillmoor/lookups.sqlite"));
    QDateTime now = kStart;
    // Reads now at each call, so a test moves the cache's time by assigning now.
    TLookupCache::Clock clock = [this] { return now; };

    static TLibraryAnswer Found(const QString& status = QString())
    {
        TLibraryAnswer answer = TLibraryAnswer::FromSearchResult(QStringLiteral("https://lib.example/r/1"));
        answer.Status = status;
        return answer;
    }
};

} // namespace

TEST_F(LookupCacheTest, KeepsAnswersAsLongAsTheyAreFreshAndNeverFailures)
{
    {
        // No Flush is called. The reads below rely on the cache writing its pending answers when
        // it is destroyed at the end of this block.
        TLookupCache cache(path, clock);
        ASSERT_TRUE(cache.IsUsable()) << cache.TakeProblem().toStdString();
        TBookData book;
        book.Title = QStringLiteral("こころ");
        book.Amount = QStringLiteral("432");
        book.PublicationDate = QStringLiteral("1952-02-18");
        cache.PutBook(kOpenBd, QStringLiteral("4101010137"), book);
        cache.PutHolding(kMitaka, QStringLiteral("4101010137"), Found());
        // A failure to fetch, which must not reach the file.
        cache.PutHolding(kMitaka, QStringLiteral("4003101014"), TLibraryAnswer::Failure(QStringLiteral("HTTP 503")));
        cache.PutHolding(kMitakaCalil, QStringLiteral("4101010137"), Found(QStringLiteral("貸出可")));
        cache.PutHolding(kMitakaCalil, QStringLiteral("4003101014"), TLibraryAnswer());
    }
    const QStringList isbns{QStringLiteral("4101010137"), QStringLiteral("4003101014")};
    // Opens a new cache at the given time. Returns the count of fresh books, the count of fresh
    // catalogue answers and the keys of fresh Calil answers.
    const auto seen = [&](const QDateTime& at) {
        now = at;
        TLookupCache cache(path, clock);
        return std::tuple{cache.FreshBooks(kOpenBd, isbns).size(),
                          cache.FreshHoldings(kMitaka, isbns).size(),
                          cache.FreshHoldings(kMitakaCalil, isbns).keys()};
    };

    // Written in one program, read in the next; the failure was not kept.
    TLookupCache cache(path, clock);
    const auto books = cache.FreshBooks(kOpenBd, isbns);
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[isbns[0]].book.Title, QStringLiteral("こころ"));
    EXPECT_EQ(books[isbns[0]].fetched, kStart);
    EXPECT_EQ(cache.FreshHoldings(kMitaka, isbns).keys(), QStringList{isbns[0]});
    const auto calil = cache.FreshHoldings(kMitakaCalil, isbns);
    EXPECT_EQ(calil[isbns[0]].answer, Found(QStringLiteral("貸出可")));
    EXPECT_EQ(calil[isbns[1]].answer.Kind, TLibraryAnswer::TKind::NotHeld);

    // A lending status keeps six hours, "not held" and a catalogue's answer
    // a week, book data thirty days.
    EXPECT_EQ(seen(kStart.addSecs(6 * 3600 + 1)), (std::tuple{1, 1, QStringList{isbns[1]}}));
    EXPECT_EQ(seen(kStart.addDays(7).addSecs(1)), (std::tuple{1, 0, QStringList{}}));
    EXPECT_EQ(seen(kStart.addDays(30).addSecs(1)), (std::tuple{0, 0, QStringList{}}));
}

TEST_F(LookupCacheTest, ADamagedFileIsSetAsideAndANewOneServes)
{
    // The folder is made first because the test writes the file itself, before any cache creates
    // it.
    QDir(folder.path()).mkdir(QStringLiteral("quillmoor"));
    // Eight kilobytes of x carry no SQLite header, so opening finds a damaged file.
    folder.write(QStringLiteral("quillmoor/lookups.sqlite"), QByteArray(8192, 'x'));
    // Only the program's own message tells of it: nothing of Qt's on stderr.
    static QStringList qtMessages;
    qtMessages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { qtMessages.append(text); });
    TLookupCache cache(path, clock);
    qInstallMessageHandler(previous);
    EXPECT_EQ(qtMessages, QStringList());
    EXPECT_TRUE(cache.IsUsable());
    const QString problem = cache.TakeProblem();
    EXPECT_TRUE(problem.contains(QStringLiteral("退避"))) << problem.toStdString();
    EXPECT_TRUE(cache.TakeProblem().isEmpty()); // told once
    // The set-aside copy is named from the injected clock's time, which makes the name predictable
    // here.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged-20261209-100000")));
    cache.PutHolding(kMitaka, QStringLiteral("4101010137"), Found());
    cache.Flush();
    EXPECT_EQ(cache.FreshHoldings(kMitaka, {QStringLiteral("4101010137")}).size(), 1);
}

TEST_F(LookupCacheTest, AFileHeldByAnotherProgramLeavesTheCacheOutOfTheWay)
{
    { TLookupCache create(path, clock); }
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(path);
    ASSERT_TRUE(other.open());
    {
        QSqlQuery hold(other);
        // An exclusive transaction on another connection keeps the cache from reading or writing.
        // The busy timeout of 100 ms keeps each wait short.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        TLookupCache cache(path, clock, /*busyTimeoutMs=*/100);
        cache.PutHolding(kMitaka, QStringLiteral("4101010137"), Found());
        cache.Flush();
        EXPECT_FALSE(cache.IsUsable());
        EXPECT_TRUE(cache.TakeProblem().contains(QStringLiteral("使用中")));
        // Nothing can be read while the lock lasts.
        EXPECT_TRUE(cache.FreshHoldings(kMitaka, {QStringLiteral("4101010137")}).isEmpty());
        // The lock is released while the cache still exists, before the query and the cache leave
        // scope.
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
    }
    other.close();
    // The handle is dropped first, so the connection is no longer in use when removeDatabase
    // removes it.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

TEST_F(LookupCacheTest, TwoWritersAtOnceLoseNothing)
{
    { TLookupCache create(path, clock); }
    const auto write = [this](const QString& library) {
        TLookupCache cache(path, clock);
        for (int i = 0; i < 400; ++i) {
            cache.PutHolding(CatalogueKey(library), QString::number(4000000000LL + i), Found());
            // Flushing after every twentieth put gives each writer 20 commits that interleave with
            // the other's.
            if (i % 20 == 19)
                cache.Flush();
        }
        EXPECT_TRUE(cache.IsUsable()) << cache.TakeProblem().toStdString();
    };
    std::thread first(write, QStringLiteral("a"));
    std::thread second(write, QStringLiteral("b"));
    first.join();
    second.join();
    QStringList isbns;
    for (int i = 0; i < 400; ++i)
        isbns.append(QString::number(4000000000LL + i));
    TLookupCache cache(path, clock);
    EXPECT_EQ(cache.FreshHoldings(CatalogueKey(QStringLiteral("a")), isbns).size(), 400);
    EXPECT_EQ(cache.FreshHoldings(CatalogueKey(QStringLiteral("b")), isbns).size(), 400);

    cache.Clear();
    EXPECT_TRUE(cache.FreshHoldings(CatalogueKey(QStringLiteral("a")), isbns).isEmpty());
}

TEST_F(LookupCacheTest, AFileOfThePreviousVersionIsReadAndThenKeepsWhatIsNew)
{
    // The tables as the previous version made them, with one answer each.
    const qint64 fetched = kStart.toSecsSinceEpoch();
    // The folder must exist because the test creates the old tables itself.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("previous-version"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The old books table has no author, publisher, volume, edition, series or cover columns,
        // and the old holdings table has no branches. Via 1 and kind 1 are read back below as the
        // Calil key and a found answer.
        for (const QString& statement :
             {QStringLiteral("CREATE TABLE books (source TEXT NOT NULL, origin TEXT NOT NULL, isbn TEXT NOT NULL,"
                             " title TEXT, amount TEXT, published TEXT, rank TEXT, url TEXT, fetched INTEGER NOT NULL,"
                             " PRIMARY KEY (source, origin, isbn)) WITHOUT ROWID"),
              QStringLiteral("CREATE TABLE holdings (library TEXT NOT NULL, via INTEGER NOT NULL, origin TEXT NOT NULL,"
                             " isbn TEXT NOT NULL, kind INTEGER NOT NULL, url TEXT, status TEXT, fetched INTEGER NOT NULL,"
                             " PRIMARY KEY (library, via, origin, isbn)) WITHOUT ROWID"),
              QStringLiteral("INSERT INTO books VALUES ('openBD', 'https://api.openbd.jp', '4101010137', 'こころ', '432',"
                             " '1952-02-18', '', '', %1)").arg(fetched),
              QStringLiteral("INSERT INTO holdings VALUES ('三鷹市立図書館', 1, 'https://api.calil.jp', '4101010137', 1,"
                             " 'https://lib.example/r/1', '貸出可', %1)").arg(fetched)})
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("previous-version"));

    const QStringList isbns{QStringLiteral("4101010137")};
    {
        TLookupCache cache(path, clock);
        ASSERT_TRUE(cache.IsUsable()) << cache.TakeProblem().toStdString();
        EXPECT_TRUE(cache.TakeProblem().isEmpty());
        const auto books = cache.FreshBooks(kOpenBd, isbns);
        ASSERT_EQ(books.size(), 1);
        EXPECT_EQ(books[isbns[0]].book.Title, QStringLiteral("こころ"));
        // No author column existed, so the field comes back empty.
        EXPECT_TRUE(books[isbns[0]].book.Author.isEmpty());
        const auto held = cache.FreshHoldings(kMitakaCalil, isbns);
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held[isbns[0]].answer, Found(QStringLiteral("貸出可")));

        // The same file now keeps the facts beside the columns and the buildings.
        TBookData book = books[isbns[0]].book;
        book.Author = QStringLiteral("夏目漱石／著");
        book.Publisher = QStringLiteral("新潮社");
        book.Volume = QStringLiteral("上");
        book.Edition = QStringLiteral("改版");
        book.Series = QStringLiteral("新潮文庫");
        book.CoverUrl = QStringLiteral("https://cover.example/9784101010137.jpg");
        book.CoverSource = QStringLiteral("openBD");
        // These writes go into the file that began in the older layout, and a new cache reads them
        // back below.
        cache.PutBook(kOpenBd, isbns[0], book);
        TLibraryAnswer answer = Found(QStringLiteral("貸出可"));
        answer.Branches = {{QStringLiteral("本館"), QStringLiteral("貸出中")}, {QStringLiteral("駅前"), QStringLiteral("貸出可")}};
        cache.PutHolding(kMitakaCalil, isbns[0], answer);
    }
    // A new cache sees every new field and both branches, in their order.
    TLookupCache cache(path, clock);
    const TBookData book = cache.FreshBooks(kOpenBd, isbns)[isbns[0]].book;
    EXPECT_EQ(QStringList({book.Author, book.Publisher, book.Volume, book.Edition, book.Series, book.CoverUrl, book.CoverSource}),
              QStringList({QStringLiteral("夏目漱石／著"), QStringLiteral("新潮社"), QStringLiteral("上"), QStringLiteral("改版"),
                           QStringLiteral("新潮文庫"), QStringLiteral("https://cover.example/9784101010137.jpg"),
                           QStringLiteral("openBD")}));
    EXPECT_EQ(cache.FreshHoldings(kMitakaCalil, isbns)[isbns[0]].answer.Branches,
              (QList<TBranchStatus>{{QStringLiteral("本館"), QStringLiteral("貸出中")}, {QStringLiteral("駅前"), QStringLiteral("貸出可")}}));
}

TEST_F(LookupCacheTest, AReaderOfWholeListsSeesWhatTheCacheSeesAsItStoodAtItsFirstRead)
{
    TLookupCache cache(path, clock);
    QStringList isbns; // more than one query's worth
    // Books go to each i not divisible by 3, which is 800 of 1201. Holdings go to each even i: 301
    // with a lending status where i is divisible by 4, and 300 not held otherwise.
    for (int i = 0; i < 1201; ++i) {
        const QString isbn = QString::number(4000000000LL + i);
        isbns.append(isbn);
        TBookData book;
        book.Title = isbn;
        if (i % 3 != 0)
            cache.PutBook(kOpenBd, isbn, book);
        if (i % 2 == 0)
            cache.PutHolding(kMitakaCalil, isbn, i % 4 == 0 ? Found(QStringLiteral("貸出可")) : TLibraryAnswer());
    }
    cache.Flush();
    now = kStart.addSecs(6 * 3600 + 1); // the lending statuses are stale, "not held" is not
    const auto sorted = [](QStringList keys) {
        keys.sort();
        return keys;
    };

    TLookupCacheReader reader(path, clock);
    const auto books = reader.FreshBooks(kOpenBd, isbns);
    EXPECT_EQ(sorted(books.keys()), sorted(cache.FreshBooks(kOpenBd, isbns).keys()));
    // The 401 multiples of 3 from 0 to 1200 have no book, leaving 800.
    EXPECT_EQ(books.size(), 800);
    EXPECT_EQ(books[isbns[1199]].book.Title, isbns[1199]);
    EXPECT_EQ(books[isbns[1199]].fetched, kStart);
    const auto holdings = reader.FreshHoldings(kMitakaCalil, isbns);
    EXPECT_EQ(sorted(holdings.keys()), sorted(cache.FreshHoldings(kMitakaCalil, isbns).keys()));
    // Once the statuses are stale, only the 300 not-held answers remain, and isbns[2] is one of
    // them.
    EXPECT_EQ(holdings.size(), 300);
    EXPECT_EQ(holdings[isbns[2]].answer.Kind, TLibraryAnswer::TKind::NotHeld);

    // Written meanwhile: another reader sees it, this one not.
    cache.PutBook(kOpenBd, isbns[0], TBookData());
    cache.Flush();
    // The reader answers from what it saw at its first read, so the new row is missing.
    EXPECT_TRUE(reader.FreshBooks(kOpenBd, {isbns[0]}).isEmpty());
    EXPECT_EQ(TLookupCacheReader(path, clock).FreshBooks(kOpenBd, {isbns[0]}).size(), 1);
    // Stopped, it gives nothing and stays usable.
    EXPECT_TRUE(reader.FreshBooks(kOpenBd, isbns, [] { return true; }).isEmpty());
    EXPECT_TRUE(reader.IsUsable());
    EXPECT_EQ(reader.Problem(), QString());
}
