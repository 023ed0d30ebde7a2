/*
 * Tests --editions, where an NDL title search finds other editions of the book listed and Calil is
 * asked about the matching ones in an extra column. The tankobon is held nowhere, and only its
 * bunko of the same work and author is asked. A second volume and a namesake by another author are
 * left out. The lookups count against the Calil budget, and a later run answers from the cache,
 * asking neither NDL nor Calil. A run without --editions is checked first to show that it adds no
 * title search.
 */
#include "calil/calil_budget.h"
#include "cli/run_cli.h"
#include "pacing/service_clock.h"
#include "support/calil_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kSystem = QStringLiteral("Tokyo_Mitaka");
// こころ: the 単行本 the reader lists, its 文庫, the second volume of
// another printing, and a book of the same title by someone else.
const QString kTankobon = QStringLiteral("9784000000017");
const QString kBunko = QStringLiteral("9784101010137");
const QString kSecondVolume = QStringLiteral("9784000000024");
const QString kOtherAuthor = QStringLiteral("9784000000031");

// Counts (ISBN, system) pairs over start requests only, so polls are not counted; given an ISBN,
// it counts one for each start request that contains it.
int CalilPairs(const FakeCalil& calil, const QString& isbn = QString())
{
    int pairs = 0;
    for (const FakeCalil::Request& request : calil.checkRequests()) {
        if (request.start && (isbn.isEmpty() || request.isbns.contains(isbn)))
            pairs += isbn.isEmpty() ? request.Pairs() : 1;
    }
    return pairs;
}

} // namespace

TEST(CliEditions, TheBunkoOnTheShelfShowsBesideTheTankobonNotHeldAndIsRememberedForTheNextRun)
{
    CalilEnvironment env;
    env.calil().AddBuilding(QStringLiteral("東京都"), kSystem, QStringLiteral("東京都三鷹市"), kMitaka, true);
    env.calil().SetRunningAnswers(0);
    const QMap<QString, QString> onShelf{{QStringLiteral("本館"), QStringLiteral("貸出可")}};
    // Asked as the search asks: by ISBN-10.
    env.calil().Hold(QStringLiteral("4101010137"), kSystem, QStringLiteral("https://opac.example.mitaka/bunko"), onShelf);
    env.calil().Hold(QStringLiteral("4000000020"), kSystem, QStringLiteral("https://opac.example.mitaka/ge"), onShelf);
    env.calil().Hold(QStringLiteral("4000000039"), kSystem, QStringLiteral("https://opac.example.mitaka/other"), onShelf);
    // The second volume carries 下 and the last book a different author statement; these are the
    // ones the search must drop.
    env.search().ndl().AddBooks({
        {kTankobon, QStringLiteral("こころ"), QStringLiteral("1,800円"), QStringLiteral("2009.4"), QStringLiteral("2009")},
        {kBunko, QStringLiteral("こころ"), QStringLiteral("400円"), QStringLiteral("2012.5"), QStringLiteral("2012"), {}, {},
         QStringLiteral("改版"), QStringLiteral("新潮文庫"), QStringLiteral("新潮社")},
        {kSecondVolume, QStringLiteral("こころ 下"), {}, QStringLiteral("2014.1"), QStringLiteral("2014"), QStringLiteral("下")},
        {kOtherAuthor, QStringLiteral("こころ"), {}, QStringLiteral("2016.1"), QStringLiteral("2016"), {},
         QStringLiteral("別所こころ 著")},
    });
    const QString config = env.WriteSettings({kMitaka});
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Appends the book-data section: openBD as the source, with NDL requests spaced 200 ms
        // apart.
        file.write("[BOOKDATA]\r\nSource=openBD\r\nNdlIntervalMs=200\r\n");
    }
    const QStringList arguments{QStringLiteral("--config"), config, QStringLiteral("--quiet"), QStringLiteral("--encoding"),
                                QStringLiteral("utf-8")};
    const QByteArray input = kTankobon.toLatin1() + '\n';

    // Off, as the settings have it: not one request more than before.
    const CliOutcome plain = RunCli(arguments + QStringList{QStringLiteral("--no-cache")}, input);
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(env.search().ndl().TitleSearchCount(), 0);
    EXPECT_EQ(CalilPairs(env.calil()), 1);
    EXPECT_FALSE(plain.outText().contains(QStringLiteral("他の版")));

    env.search().ndl().ClearRequests();
    const CliOutcome first = RunCli(arguments + QStringList{QStringLiteral("--editions")}, input);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList lines = first.outText().split(QStringLiteral("\r\n"));
    // --editions adds a third Mitaka column for other editions, after the link and status pair.
    EXPECT_EQ(lines.value(0), QStringLiteral("ISBN,書名(openBD/NDL),金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,三鷹市立図書館,三鷹市立図書館(状態),"
                                             "三鷹市立図書館(他の版)"));
    // The tankobon gets × at Mitaka, while 借りられる所 points to the other edition and the new column
    // gives its status with the bunko's ISBN-13.
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral(",\"貸出可: 三鷹市立図書館(他の版)\",×,,\"貸出可 %1\"").arg(kBunko)))
        << lines.value(1).toStdString();
    EXPECT_EQ(env.search().ndl().TitleSearchCount(), 1) << first.err.toStdString();
    // The 文庫 alone is asked beyond the book: not the other volume, not
    // the other author's; counted in the hour's budget like the rest.
    EXPECT_EQ(CalilPairs(env.calil()), 3);
    EXPECT_EQ(CalilPairs(env.calil(), QStringLiteral("4101010137")), 1);
    EXPECT_EQ(CalilPairs(env.calil(), QStringLiteral("4000000020")), 0);
    EXPECT_EQ(CalilPairs(env.calil(), QStringLiteral("4000000039")), 0);
    // 1000 less three pairs: the earlier plain run's one, plus the tankobon and bunko here.
    EXPECT_EQ(TCalilBudget(CalilBudgetFile(env.cacheFolder()), FakeCalil::kAppKey, std::make_shared<TServiceClock>()).Left(),
              1000 - 3);
    // stderr reports how many extra editions were asked.
    EXPECT_TRUE(first.err.contains(QStringLiteral("他の版: 1 件を追加で問い合わせ"))) << first.err.toStdString();

    // A day later everything is remembered: neither NDL nor Calil is asked.
    env.search().ndl().ClearRequests();
    const CliOutcome second = RunCli(arguments + QStringList{QStringLiteral("--editions")}, input);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The same table as the first run, with no NDL request and Calil's pair count still at three.
    EXPECT_EQ(second.outText(), first.outText());
    EXPECT_EQ(env.search().ndl().Requests().size(), 0);
    EXPECT_EQ(CalilPairs(env.calil()), 3);
}
