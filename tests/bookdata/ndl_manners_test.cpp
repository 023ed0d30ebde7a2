// How the keyless search asks NDL Search and openBD: at NDL's pace, patiently
// when a service is busy, and several books in one query where NDL takes it.
#include "bookdata/book_data_search_fixture.h"
#include "support/numbered_isbn.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The waiting notice is built from this prefix, an 8-character clock time and `kUntil`.
const QString kWaitingForNdl = QStringLiteral("国立国会図書館サーチの混雑のため ");
const QString kUntil = QStringLiteral(" まで待機中");

// True for an empty list as well, as std::all_of is for any empty range.
bool AllOf(const QList<FakeNdlRequest>& requests, FakeNdlRequest::TInterface interface)
{
    return std::all_of(requests.cbegin(), requests.cend(),
                       [interface](const FakeNdlRequest& request) { return request.interface == interface; });
}

} // namespace

TEST_F(BookDataSearch, NdlRequestsStartAtLeastTheIntervalApart)
{
    // NDL refuses any batch query, so the search falls back to one request a book.
    env.ndl().RefuseBatches(true);
    // The second argument is settings text that sets the pause between NDL request starts to 300
    // ms.
    Prepare({}, QStringLiteral("NdlIntervalMs=300\r\n"));
    driver->ActionIsbnFindExecute({kBotchan, kNdlOnly, kNobody});
    ASSERT_TRUE(Finished());

    const QList<FakeNdlRequest> requests = env.ndl().Requests();
    // Three books: one refused batch plus three single requests.
    ASSERT_EQ(requests.size(), 4); // the refused query, then one a book
    // Arrivals trail the paced starts by the way to the server (the first
    // one connects): the bound leaves room for that, and no burst passes.
    for (qsizetype i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].arrived - requests[i - 1].arrived, 250ms) << "request " << i;
    // Row 2's price arrives through the single-book fallback, despite the pacing.
    EXPECT_EQ(BookCells(2)[1], QStringLiteral("3200 "));
}

TEST_F(BookDataSearch, ABusyNdlIsAskedAgainAsRetryAfterSaysAndTheNoticeSaysUntilWhen)
{
    // One busy answer (429) carrying Retry-After 2, after which NDL answers normally.
    env.ndl().AnswerBusy(429, 1, "2");
    Prepare();
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());

    const QList<FakeNdlRequest> requests = env.ndl().Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].status, 429);
    // Prepare() has no time scale here, so the whole two-second wait is kept, less 10 ms of slack.
    EXPECT_GE(requests[1].arrived - requests[0].arrived, 1990ms);
    EXPECT_EQ(BookCells(2)[1], QStringLiteral("518 "));
    EXPECT_TRUE(frontEnd.errors.isEmpty());
    EXPECT_EQ(driver->FailedLookups(), 0);
    // 「国立国会図書館サーチの混雑のため 14:05:30 まで待機中」 once, then taken away.
    ASSERT_GE(frontEnd.notices.size(), 2) << frontEnd.notices.join(u'|').toStdString();
    EXPECT_TRUE(frontEnd.notices[0].startsWith(kWaitingForNdl) && frontEnd.notices[0].endsWith(kUntil));
    // 8 is the length of the hh:mm:ss time shown in the comment above.
    EXPECT_EQ(frontEnd.notices[0].size(), kWaitingForNdl.size() + 8 + kUntil.size());
    // Every notice after the first is empty, which takes the waiting notice away.
    EXPECT_EQ(frontEnd.notices.mid(1), QStringList(frontEnd.notices.size() - 1, QString()));
}

TEST_F(BookDataSearch, ThreeBusyAnswersFromOpenBdMarkItsRowsAsFailed)
{
    // Without Retry-After the waits are 5 s and 15 s: 50 and 150 ms here.
    env.openBd().AnswerBusy(503, 3);
    // 100.0 divides every wait by 100, which turns 5 s and 15 s into the 50 and 150 ms noted
    // above.
    Prepare(100.0);
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());

    // Three busy answers are all the search tries before it gives up on openBD.
    EXPECT_EQ(env.openBd().RequestCount(), 3);
    EXPECT_TRUE(env.ndl().Requests().isEmpty());
    EXPECT_EQ(frontEnd.errors, QStringList({QStringLiteral("サーバーがエラーを返しました (HTTP 503 Service Unavailable)")}));
    // A third busy answer fails the rows just as an error status does, with all four cells marked.
    EXPECT_EQ(BookCells(1), QStringList(4, kError));
    EXPECT_EQ(BookCells(2), QStringList(4, kError));
    EXPECT_EQ(driver->FailedLookups(), 2);
}

TEST_F(BookDataSearch, StoppingDuringAWaitEndsItAndAsksNoMore)
{
    // Five busy answers with Retry-After 600 keep the search waiting until it is stopped.
    env.ndl().AnswerBusy(503, 5, "600");
    Prepare();
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    // The first notice means the wait has begun, so the stop falls inside it.
    ASSERT_TRUE(WaitUntil([this] { return !frontEnd.notices.isEmpty(); }));
    driver->ActionIsbnSearchCancelExecute();
    ASSERT_TRUE(Finished());

    // The stop ends the wait without a second request.
    EXPECT_EQ(env.ndl().Requests().size(), 1);
    EXPECT_TRUE(frontEnd.notices.first().startsWith(kWaitingForNdl));
    EXPECT_EQ(frontEnd.notices.last(), QString());
    // Stopped is not failed: no box, no error cell.
    EXPECT_TRUE(frontEnd.errors.isEmpty());
    // Row 2 keeps openBD's title and date. Its price stays blank, not marked as an error.
    EXPECT_EQ(BookCells(2), QStringList({QStringLiteral("坊っちゃん "), QStringLiteral(" "), QStringLiteral("1989-05 "), QStringLiteral(" ")}));
    EXPECT_EQ(driver->FailedLookups(), 0);
}

TEST_F(BookDataSearch, ManyBooksGoToNdlByTwentyAQueryEachMatchedByItsIsbnAcrossPages)
{
    QStringList memo;
    // Rows i + 1 hold ISBN 100 + i. Even i are filed under the ISBN-10 as asked, odd i under its
    // ISBN-13.
    for (int i = 0; i < 45; ++i) {
        memo.append(NumberedIsbn(100 + i));
        // Every ninth is unknown to NDL too; every other one NDL files under its ISBN-13.
        if (i % 9 == 4)
            continue;
        const QString isbn = i % 2 == 0 ? memo.last() : FakeIsbn13(memo.last());
        env.ndl().AddBook({isbn, QStringLiteral("本 %1").arg(i), QStringLiteral("%1円").arg(1000 + i), QString(), QStringLiteral("2020")});
    }
    // Seven records a page forces paging within each batch.
    env.ndl().SetSruPageSize(7);
    // 50.0 shortens the pacing waits so 45 books finish quickly.
    Prepare(50.0);
    driver->ActionIsbnFindExecute(memo);
    ASSERT_TRUE(Finished());

    const QList<FakeNdlRequest> requests = env.ndl().Requests();
    ASSERT_TRUE(AllOf(requests, FakeNdlRequest::TInterface::Sru));
    // 18, 18 and 4 records: three pages, three pages, one page.
    QList<std::pair<QStringList, qint64>> asked;
    for (const FakeNdlRequest& request : requests) {
        asked.append({request.isbns, request.startRecord});
        EXPECT_EQ(request.dpid, QStringLiteral("iss-ndl-opac"));
    }
    // Batches of 20, 20 and 5 ISBNs. 18 found records need starts 1, 8 and 15, and 4 records need
    // only start 1.
    const QList<std::pair<QStringList, qint64>> expected{
        {memo.mid(0, 20), 1}, {memo.mid(0, 20), 8}, {memo.mid(0, 20), 15},
        {memo.mid(20, 20), 1}, {memo.mid(20, 20), 8}, {memo.mid(20, 20), 15},
        {memo.mid(40), 1}};
    EXPECT_EQ(asked, expected);
    for (int i = 0; i < 45; ++i) {
        const QStringList cells = BookCells(i + 1);
        // Each skipped book is answered blank. Every other book is matched to its row whichever
        // ISBN form NDL filed it under.
        if (i % 9 == 4)
            EXPECT_EQ(cells, QStringList(4, QStringLiteral(" "))) << i;
        else
            EXPECT_EQ(cells, QStringList({QStringLiteral("本 %1 ").arg(i), QStringLiteral("%1 ").arg(1000 + i), QStringLiteral("2020 "), QStringLiteral(" ")})) << i;
    }
    EXPECT_EQ(driver->FailedLookups(), 0);
}

TEST_F(BookDataSearch, ARefusedBatchTurnsToOneIsbnARequestAndIsNotTriedAgainInTheProcess)
{
    env.ndl().RefuseBatches(true);
    Prepare(50.0);
    driver->ActionIsbnFindExecute({kBotchan, kNdlOnly, kNobody});
    ASSERT_TRUE(Finished());

    QList<FakeNdlRequest> requests = env.ndl().Requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].interface, FakeNdlRequest::TInterface::Sru);
    // After the refusal, every request is a single-ISBN OpenSearch query.
    EXPECT_TRUE(AllOf(requests.mid(1), FakeNdlRequest::TInterface::OpenSearch));
    // The first three are the refused batch and the next three are the single requests.
    EXPECT_EQ(env.ndl().RequestedIsbns(), QStringList({kBotchan, kNdlOnly, kNobody, kBotchan, kNdlOnly, kNobody}));
    EXPECT_EQ(BookCells(1)[1], QStringLiteral("518 "));
    EXPECT_EQ(BookCells(2)[0], QStringLiteral("国会図書館にだけある本 "));
    EXPECT_TRUE(frontEnd.errors.isEmpty());

    // Another search, another driver, the same process: no batch query.
    env.ndl().ClearRequests();
    // A new driver still skips SRU, so the refusal is remembered beyond one driver for the whole
    // process.
    Prepare(50.0);
    driver->ActionIsbnFindExecute({kNdlOnly, kNobody});
    ASSERT_TRUE(Finished());
    requests = env.ndl().Requests();
    EXPECT_EQ(requests.size(), 2);
    EXPECT_TRUE(AllOf(requests, FakeNdlRequest::TInterface::OpenSearch));
}

TEST_F(BookDataSearch, TheVolumeJoinsTheTitleFromEverySource)
{
    // The fifth field is openBD's volume.
    env.openBd().AddBook({QStringLiteral("9784041002926"), QStringLiteral("天地明察"), QStringLiteral("620"), QStringLiteral("20120518"), QStringLiteral("下")});
    // For NDL the volume is the sixth field, after an unused fifth.
    env.ndl().AddBook({QStringLiteral("9784062165938"), QStringLiteral("地のはてから"), QStringLiteral("1600円"), QStringLiteral("2010.11"), QString(), QStringLiteral("上")});
    env.ndl().AddBook({QStringLiteral("4062165945"), QStringLiteral("地のはてから"), QStringLiteral("1600円"), QStringLiteral("2010.11"), QString(), QStringLiteral("下")});
    Prepare(50.0);
    // Two books for NDL: one query (SRU)...
    driver->ActionIsbnFindExecute({QStringLiteral("4041002923"), QStringLiteral("4062165937"), QStringLiteral("4062165945")});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(BookCells(1)[0], QStringLiteral("天地明察 下 "));
    EXPECT_EQ(BookCells(2)[0], QStringLiteral("地のはてから 上 "));
    EXPECT_EQ(BookCells(3)[0], QStringLiteral("地のはてから 下 "));
    EXPECT_TRUE(AllOf(env.ndl().Requests(), FakeNdlRequest::TInterface::Sru));

    // ...one book: OpenSearch.
    env.ndl().ClearRequests();
    // A lone book goes through OpenSearch, whose answer must carry the volume too.
    driver->ActionIsbnFindExecute({QStringLiteral("4062165945")});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(BookCells(1)[0], QStringLiteral("地のはてから 下 "));
    ASSERT_EQ(env.ndl().Requests().size(), 1);
    EXPECT_EQ(env.ndl().Requests()[0].interface, FakeNdlRequest::TInterface::OpenSearch);
}
