#include "cache_test_keys.h"
#include "cache/lookup_cache.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {


TLibraryAnswer Found()
{
    return TLibraryAnswer::FromSearchResult(QStringLiteral("https://www.library.mitaka.tokyo.jp/detail?rid=1"));
}

// What a statement answers on a connection of the test's own.
QStringList Column(const QString& path, const QString& statement)
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement)) {
                while (query.next())
                    values.append(query.value(0).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return values;
}

class CacheUpkeepTest : public ::testing::Test
{
protected:
    TempFolder folder;
    QString path = folder.file(QStringLiteral("quillmoor/lookups.sqlite"));
    QString markers = path + QStringLiteral(".open");
    QDateTime now = kStart;
    TLookupCache::Clock clock = [this] { return now; };

    // A file checked today whose answers are damaged beyond its first pages:
    // the open reads nothing of them, only the full check finds it.
    void MakeDamagedFile()
    {
        {
            TLookupCache cache(path, clock);
            for (int i = 0; i < 2000; ++i)
                cache.PutHolding(kMitaka, QString::number(4000000000LL + i), Found());
            cache.Flush();
            cache.SetQuietBeforePruning(std::chrono::milliseconds(0));
            cache.WaitForUpkeep();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        ASSERT_GT(pages, 20);
        file.seek(pages / 2 * 4096);
        file.write(QByteArray(4096, '\xff'));
    }

    bool SetAside() const
    {
        return !QDir(folder.file(QStringLiteral("quillmoor")))
                    .entryList({QStringLiteral("lookups.sqlite.damaged-*")})
                    .isEmpty();
    }

    // Opens the cache as a program does, lets its background work finish and
    // tells what it had to say.
    QString OpenAndFollow()
    {
        TLookupCache cache(path, clock);
        cache.SetQuietBeforePruning(std::chrono::milliseconds(0));
        cache.WaitForUpkeep();
        return cache.TakeProblem();
    }
};

} // namespace

TEST_F(CacheUpkeepTest, AProgramThatEndedWithoutClosingTheFileHasItCheckedAndARunningOneDoesNot)
{
    MakeDamagedFile();
    // Another program still using the file: its marker is locked.
    ASSERT_TRUE(QFileInfo(markers).isDir());
    const QString running = markers + QStringLiteral("/running");
    const int fd = ::open(QFile::encodeName(running).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(OpenAndFollow(), QString());
    EXPECT_FALSE(SetAside()) << "checked although every program closed the file or still uses it";

    // A program that was killed left its marker, nobody holding it.
    const QString crashed = markers + QStringLiteral("/crashed");
    folder.write(QStringLiteral("quillmoor/lookups.sqlite.open/crashed"), QByteArray());
    {
        TLookupCache cache(path, clock);
        cache.SetQuietBeforePruning(std::chrono::milliseconds(0));
        cache.WaitForUpkeep();
        const QString problem = cache.TakeProblem();
        EXPECT_TRUE(problem.contains(QStringLiteral("退避"))) << problem.toStdString();
        EXPECT_TRUE(cache.TakeProblem().isEmpty());
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged-20261209-100000")));
        cache.PutHolding(kMitaka, QStringLiteral("4101010137"), Found());
        cache.Flush();
        EXPECT_EQ(cache.FreshHoldings(kMitaka, {QStringLiteral("4101010137")}).size(), 1);
    }
    // Its marker has told what it had to; the running program's stays.
    EXPECT_FALSE(QFile::exists(crashed));
    EXPECT_TRUE(QFile::exists(running));
    ::close(fd);
    // Clean closes leave no marker of their own.
    EXPECT_EQ(QDir(markers).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("running")});
}

TEST_F(CacheUpkeepTest, WithoutACrashTheFileIsCheckedOnceADay)
{
    MakeDamagedFile();
    now = kStart.addSecs(23 * 3600);
    EXPECT_EQ(OpenAndFollow(), QString());
    EXPECT_FALSE(SetAside());
    now = kStart.addSecs(24 * 3600);
    EXPECT_TRUE(OpenAndFollow().contains(QStringLiteral("退避")));
    EXPECT_TRUE(SetAside());
}

TEST_F(CacheUpkeepTest, AnswersPastTheirLongestUseAreRemovedAndTheOthersKept)
{
    const QDateTime end = kStart.addDays(90);
    const QDateTime opened = end.addDays(-2);
    const auto ago = [&](int days, int hours) { return end.addDays(-days).addSecs(-hours * 3600); };
    {
        now = opened;
        TLookupCache cache(path, clock);
        const auto put = [&](const QDateTime& at, const QString& isbn, const auto& store) {
            now = at;
            store(isbn);
        };
        const auto book = [&](const QString& isbn) { cache.PutBook(kOpenBd, isbn, TBookData()); };
        const auto catalogue = [&](const QString& isbn) { cache.PutHolding(kMitaka, isbn, Found()); };
        const auto status = [&](const QString& isbn) { cache.PutHolding(kMitakaCalil, isbn, Found()); };
        const auto notHeld = [&](const QString& isbn) { cache.PutHolding(kMitakaCalil, isbn, TLibraryAnswer()); };
        // At `end`, each kind has kept its freshness and thirty days more, or not.
        put(ago(59, 0), QStringLiteral("book-kept"), book);
        put(ago(61, 0), QStringLiteral("book-gone"), book);
        put(ago(36, 0), QStringLiteral("catalogue-kept"), catalogue);
        put(ago(38, 0), QStringLiteral("catalogue-gone"), catalogue);
        put(ago(30, 5), QStringLiteral("status-kept"), status);
        put(ago(30, 7), QStringLiteral("status-gone"), status);
        put(ago(36, 0), QStringLiteral("notheld-kept"), notHeld);
        put(ago(38, 0), QStringLiteral("notheld-gone"), notHeld);
        for (int i = 0; i < 5000; ++i)
            put(ago(38, 0), QStringLiteral("old-%1").arg(i), catalogue);
        now = opened;
        cache.Flush();
        cache.SetQuietBeforePruning(std::chrono::milliseconds(0));
        cache.WaitForUpkeep();
    }
    const auto left = [&] {
        QStringList isbns = Column(path, QStringLiteral("SELECT isbn FROM books UNION ALL SELECT isbn FROM holdings"));
        isbns.sort();
        return isbns;
    };
    // Pruned at most once a day; then at the open, in the background.
    now = end.addSecs(-25 * 3600);
    EXPECT_EQ(OpenAndFollow(), QString());
    EXPECT_EQ(left().size(), 5008);
    const qint64 before = QFileInfo(path).size();
    now = end;
    EXPECT_EQ(OpenAndFollow(), QString());
    // The pages they took are given back: the file shrinks.
    EXPECT_LT(QFileInfo(path).size(), before / 4);
    EXPECT_EQ(left(), (QStringList{QStringLiteral("book-kept"), QStringLiteral("catalogue-kept"),
                                   QStringLiteral("notheld-kept"), QStringLiteral("status-kept")}));
}

TEST_F(CacheUpkeepTest, AFileOverItsLimitLosesItsOldestAnswersAndShrinks)
{
    constexpr int kAnswers = 30000;
    constexpr qint64 kLimit = 1024 * 1024;
    TLookupCache cache(path, clock);
    cache.SetQuietBeforePruning(std::chrono::milliseconds(0));
    cache.WaitForUpkeep();
    for (int i = 0; i < kAnswers; ++i) {
        now = kStart.addSecs(i);
        cache.PutHolding(kMitaka, QString::number(4000000000LL + i), Found());
    }
    cache.Flush();
    ASSERT_GT(cache.SizeOnDisk(), 3 * kLimit);

    cache.SetSizeLimit(kLimit);
    cache.WaitForUpkeep();
    EXPECT_LE(cache.SizeOnDisk(), kLimit);
    EXPECT_LE(QFileInfo(path).size(), kLimit);
    // The newest are what is left: each answer was fetched a second after the
    // one before.
    const qint64 kept = Column(path, QStringLiteral("SELECT count(*) FROM holdings")).value(0).toLongLong();
    const qint64 oldest = Column(path, QStringLiteral("SELECT min(fetched) FROM holdings")).value(0).toLongLong();
    const qint64 newest = Column(path, QStringLiteral("SELECT max(fetched) FROM holdings")).value(0).toLongLong();
    EXPECT_GT(kept, kAnswers / 10);
    EXPECT_LT(kept, kAnswers / 3);
    EXPECT_EQ(newest, kStart.toSecsSinceEpoch() + kAnswers - 1);
    EXPECT_EQ(oldest, newest - kept + 1);
    // The cache in use goes on with the file.
    now = kStart.addSecs(kAnswers);
    EXPECT_EQ(cache.FreshHoldings(kMitaka, {QString::number(4000000000LL + kAnswers - 1)}).size(), 1);
    EXPECT_EQ(cache.TakeProblem(), QString());
}
