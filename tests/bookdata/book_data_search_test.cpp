/*
 * End-to-end tests of the keyless book-data search, run through the fixture's fake services in
 * `env`, its `driver` and its `table`. The driver first asks openBD for each ISBN. It asks NDL
 * only for books openBD does not know or gives no price for. It then writes four cells per row:
 * title, price, date and a fourth cell that stays blank here. The tests check batching, which
 * source wins each cell, covers and their sources, the lookup cache, error marking and stopping
 * mid-search. Each test fills the fakes, calls `Prepare` to build a fresh driver, starts a search
 * and waits on `Finished` before checking.
 */
#include "bookdata/book_data_search_fixture.h"
#include "results/cover_credit.h"
#include "results/csv_writer.h"
#include "support/numbered_isbn.h"

TEST_F(BookDataSearch, AThousandAndOneIsbnsTakeTwoOpenBdRequestsAndUnknownsKeepTheirRows)
{
    // Holds the ISBNs in row order, so table row r shows memo[r - 1].
    QStringList memo;
    for (int i = 0; i < 1001; ++i) {
        memo.append(NumberedIsbn(i));
        // Unknown to openBD: the second, the last of the first thousand, the last.
        if (i != 1 && i != 999 && i != 1000)
            env.openBd().AddBook({memo.last(), QStringLiteral("本 %1").arg(i), QString::number(100 + i), QStringLiteral("2020")});
    }
    // The fakes are filled before `Prepare`, so the driver sees them from its first request.
    Prepare();
    driver->ActionIsbnFindExecute(memo);
    // One expected answer per ISBN, counted as soon as the search starts and before it finishes.
    EXPECT_EQ(driver->ExpectedAnswers(), 1001);
    ASSERT_TRUE(Finished());

    const auto requests = env.openBd().Requests();
    ASSERT_EQ(requests.size(), 2);
    // 1001 ISBNs split as 1000 then 1, so one openBD request carries at most a thousand.
    EXPECT_EQ(requests[0].isbns, memo.mid(0, 1000));
    EXPECT_EQ(requests[1].isbns, memo.mid(1000));
    // NDL gets only the three books openBD lacked, in row order, and none of the 998 that openBD
    // priced.
    EXPECT_EQ(env.ndl().RequestedIsbns(), QStringList({memo[1], memo[999], memo[1000]}));
    EXPECT_EQ(driver->DeliveredAnswers(), 1001);
    EXPECT_TRUE(frontEnd.errors.isEmpty());

    // Row 1 is i = 0: title 本 0 and price 100 + 0. A cell that got an answer ends in a space.
    EXPECT_EQ(BookCells(1), QStringList({QStringLiteral("本 0 "), QStringLiteral("100 "), QStringLiteral("2020 "), QStringLiteral(" ")}));
    EXPECT_EQ(BookCells(3), QStringList({QStringLiteral("本 2 "), QStringLiteral("102 "), QStringLiteral("2020 "), QStringLiteral(" ")}));
    EXPECT_EQ(BookCells(999), QStringList({QStringLiteral("本 998 "), QStringLiteral("1098 "), QStringLiteral("2020 "), QStringLiteral(" ")}));
    // Asked everywhere, known nowhere: answered, and blank.
    for (const int row : {2, 1000, 1001})
        EXPECT_EQ(BookCells(row), QStringList(4, QStringLiteral(" "))) << row;
}

TEST_F(BookDataSearch, NdlIsAskedOnlyForUnknownAndPricelessBooksAndFillsOnlyWhatIsEmpty)
{
    // NDL writes its own title and a fuller date for the book openBD knows.
    env.ndl().AddBook({kBotchan, QStringLiteral("坊つちやん"), QStringLiteral("518円"), QStringLiteral("1989.5.16"), QString()});
    Prepare();
    // The fourth ISBN is hyphenated and openBD prices it, so NDL is not asked for it.
    driver->ActionIsbnFindExecute({kKokoro, kBotchan, kNdlOnly, QStringLiteral("978-4-87-311565-8"), kNobody});
    ASSERT_TRUE(Finished());
    // No key was needed, and nobody said so.
    EXPECT_TRUE(frontEnd.warnings.isEmpty());
    EXPECT_EQ(env.bookseller().RequestCount(), 0);

    // kKokoro is missing because openBD gave it a price. kBotchan is asked because openBD has it
    // without a price.
    EXPECT_EQ(env.ndl().RequestedIsbns(), QStringList({kBotchan, kNdlOnly, kNobody}));
    for (const FakeNdlRequest& request : env.ndl().Requests())
        EXPECT_EQ(request.dpid, QStringLiteral("iss-ndl-opac"));
    EXPECT_EQ(BookCells(1), QStringList({QStringLiteral("こころ "), QStringLiteral("432 "), QStringLiteral("1952-02-18 "), QStringLiteral(" ")}));
    // openBD's title and date stay; only the price comes from NDL.
    EXPECT_EQ(BookCells(2), QStringList({QStringLiteral("坊っちゃん "), QStringLiteral("518 "), QStringLiteral("1989-05 "), QStringLiteral(" ")}));
    // NDL's price brings NDL's record link to the row's title cell, keyed by the ISBN-13.
    EXPECT_EQ(table.GetCellUrl(1, 2), FakeNdl::RecordUrl(QStringLiteral("9784003101018")));
    EXPECT_EQ(BookCells(3), QStringList({QStringLiteral("国会図書館にだけある本 "), QStringLiteral("3200 "), QStringLiteral("2015 "), QStringLiteral(" ")}));
    EXPECT_EQ(BookCells(4), QStringList({QStringLiteral("Tom & Jerry, \"Special\" "), QStringLiteral("2800 "), QStringLiteral("2012-03 "), QStringLiteral(" ")}));
    // A row no source knows is answered blank (" "), not left empty.
    EXPECT_EQ(BookCells(5), QStringList(4, QStringLiteral(" ")));
    // The title column's header names both keyless sources.
    EXPECT_EQ(table.GetHeaderText(1), QStringLiteral("書名(openBD/NDL)"));
    EXPECT_EQ(driver->FailedLookups(), 0);

    // Prices and dates of both sources sort as one.
    table.SortByAmount();
    // GetCellText takes the column first, so this reads column 0 of rows 1 to 5 after the sort.
    EXPECT_EQ(table.GetCellText(0, 1) + u' ' + table.GetCellText(0, 2) + u' ' + table.GetCellText(0, 3) + u' '
                  + table.GetCellText(0, 4) + u' ' + table.GetCellText(0, 5),
              QStringList({kNdlOnly, kTom, kBotchan, kKokoro, kNobody}).join(u' '));
    table.SortByPublicationDate();
    EXPECT_EQ(table.GetCellText(0, 1) + u' ' + table.GetCellText(0, 2) + u' ' + table.GetCellText(0, 3) + u' '
                  + table.GetCellText(0, 4) + u' ' + table.GetCellText(0, 5),
              QStringList({kNdlOnly, kTom, kBotchan, kKokoro, kNobody}).join(u' '));
}

TEST_F(BookDataSearch, FactsBesideTheColumnsAndTheCoverWithItsSourceAreMergedAndRemembered)
{
    const QString kokoroCover = QStringLiteral("https://cover.example/9784101010137.jpg");
    env.openBd().AddBook({kKokoro, QStringLiteral("こころ"), QStringLiteral("432"), QStringLiteral("19520218"), {}, kokoroCover});
    // The cache is a SQLite file in the test folder, and it is attached only after `Prepare` has
    // built the driver.
    cache.emplace(env.folder().file(QStringLiteral("lookups.sqlite")));
    Prepare();
    driver->SetLookupCache(&*cache);
    // The ASSERT inside the lambda returns only from the lambda, so each call checks all three
    // books again.
    const auto check = [&] {
        const std::vector<TBookData>& books = table.Books();
        ASSERT_EQ(books.size(), 3u);
        // openBD's own cover; NDL was not asked for a book with a price.
        EXPECT_EQ(books[0].CoverUrl, kokoroCover);
        EXPECT_EQ(books[0].CoverSource, kCoverFromOpenBd);
        EXPECT_EQ(books[0].Author, QStringLiteral("著者"));
        // openBD without a cover: NDL's, from where NDL is asked.
        EXPECT_EQ(books[1].CoverUrl, env.ndl().baseUrl() + QStringLiteral("/thumbnail/9784003101018.jpg"));
        EXPECT_EQ(books[1].CoverSource, kCoverFromNdl);
        EXPECT_EQ(books[1].Author, QStringLiteral("著者"));
        // Unknown to openBD: everything from NDL.
        EXPECT_EQ(books[2].Author, QStringLiteral("夏目漱石 著"));
        EXPECT_FALSE(books[2].Publisher.isEmpty());
        EXPECT_EQ(books[2].CoverSource, kCoverFromNdl);
    };
    driver->ActionIsbnFindExecute({kKokoro, kBotchan, kNdlOnly});
    ASSERT_TRUE(Finished());
    check();

    // The second search takes them from the cache, asking nobody.
    env.openBd().ClearRequests();
    env.ndl().ClearRequests();
    driver->ActionIsbnFindExecute({kKokoro, kBotchan, kNdlOnly});
    ASSERT_TRUE(Finished());
    // Both request logs stay empty, so all three books were served whole from the cache, including
    // those that needed NDL.
    EXPECT_TRUE(env.openBd().Requests().isEmpty());
    EXPECT_TRUE(env.ndl().Requests().isEmpty());
    check();
}

TEST_F(BookDataSearch, AnErrorFromOpenBdIsReportedOnceMarksItsRowsAndTheLibrariesGoOn)
{
    // Every openBD answer is an HTTP 500. The Matsue catalogue still holds kKokoro under one call
    // number.
    env.openBd().AnswerStatus(500);
    env.catalogue(CatalogueKind::Matsue).Hold(kKokoro, {QStringLiteral("1234567")});
    Prepare({kMatsue});
    driver->ActionIsbnFindExecute({kKokoro, kBotchan});
    ASSERT_TRUE(Finished());

    // One failed request for two rows raises a single error message.
    EXPECT_EQ(frontEnd.errors, QStringList({QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)")}));
    EXPECT_EQ(frontEnd.libraries, QStringList({QStringLiteral("openBD")}));
    EXPECT_EQ(env.openBd().RequestCount(), 1);
    // With openBD failed, no row is known to lack data, and NDL gets no request.
    EXPECT_TRUE(env.ndl().Requests().isEmpty());
    for (int row = 1; row <= 2; ++row) {
        // All four cells of each row show the error mark, and the price cell carries the server
        // message as its tooltip.
        EXPECT_EQ(BookCells(row), QStringList(4, kError)) << row;
        EXPECT_EQ(table.data(table.index(row - 1, 2), Qt::ToolTipRole).toString(),
                  QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)"));
    }
    // The library column (5) still fills: a link for the held book and × for the other one.
    EXPECT_EQ(table.GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kKokoro));
    EXPECT_EQ(table.GetCellText(5, 2), QStringLiteral("×"));
    // Failures are counted per row (2), not per request (1). Failed rows still count as delivered.
    EXPECT_EQ(driver->FailedLookups(), 2);
    EXPECT_EQ(driver->DeliveredAnswers(), driver->ExpectedAnswers());
    // The CSV row is the ISBN, four error cells and the library mark, ended by CRLF.
    EXPECT_TRUE(CsvTextOf(table).contains(QStringLiteral("4003101014,エラー,エラー,エラー,エラー,×\r\n")));
}

TEST_F(BookDataSearch, AnNdlFailureMarksOnlyTheCellsOpenBdLeftEmpty)
{
    // openBD answers normally here, and only NDL fails.
    env.ndl().AnswerStatus(500);
    Prepare();
    driver->ActionIsbnFindExecute({kBotchan, kKokoro});
    ASSERT_TRUE(Finished());

    EXPECT_EQ(frontEnd.errors, QStringList({QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)")}));
    EXPECT_EQ(frontEnd.libraries, QStringList({QStringLiteral("国立国会図書館サーチ")}));
    // Title and date stay as openBD gave them; no keyless source has a rank.
    EXPECT_EQ(BookCells(1), QStringList({QStringLiteral("坊っちゃん "), kError, QStringLiteral("1989-05 "), QStringLiteral(" ")}));
    EXPECT_FALSE(table.data(table.index(0, 1), Qt::ToolTipRole).isValid());
    EXPECT_EQ(table.data(table.index(0, 2), Qt::ToolTipRole).toString(), QStringLiteral("サーバーがエラーを返しました (HTTP 500 Internal Server Error)"));
    // kKokoro had an openBD price, so NDL's failure never touches it.
    EXPECT_EQ(BookCells(2), QStringList({QStringLiteral("こころ "), QStringLiteral("432 "), QStringLiteral("1952-02-18 "), QStringLiteral(" ")}));
    EXPECT_EQ(driver->FailedLookups(), 1);
}

TEST_F(BookDataSearch, AHalfAnswerWaitingForNdlIsNotRememberedWhenNdlFails)
{
    // The cache and the failing NDL are set before the first search, and the cache is attached
    // after `Prepare`.
    cache.emplace(env.folder().file(QStringLiteral("lookups.sqlite")));
    env.ndl().AnswerStatus(500);
    Prepare();
    driver->SetLookupCache(&*cache);
    driver->ActionIsbnFindExecute({kBotchan, kKokoro});
    ASSERT_TRUE(Finished());
    ASSERT_EQ(driver->FailedLookups(), 1);

    // The next search asks again for the book that lacked NDL's part only.
    env.ndl().AnswerStatus(0);
    env.openBd().ClearRequests();
    driver->ActionIsbnFindExecute({kBotchan, kKokoro});
    ASSERT_TRUE(Finished());
    // Only kBotchan is asked for again, so kKokoro's complete answer was cached and kBotchan's
    // half answer was not.
    ASSERT_EQ(env.openBd().Requests().size(), 1);
    EXPECT_EQ(env.openBd().Requests()[0].isbns, QStringList({kBotchan}));
    // NDL's log was not cleared, so it lists kBotchan once for each search.
    EXPECT_EQ(env.ndl().RequestedIsbns(), QStringList({kBotchan, kBotchan}));
    EXPECT_EQ(driver->FailedLookups(), 0);
    EXPECT_EQ(BookCells(1)[1], QStringLiteral("518 "));
}

TEST_F(BookDataSearch, StoppingWhileNdlIsAskedAsksNoMoreAndDeliversNothingLate)
{
    // Each NDL answer is held back 300 ms so that the stop lands while NDL is being asked.
    env.ndl().SetDelay(std::chrono::milliseconds(300));
    Prepare();
    driver->ActionIsbnFindExecute({kKokoro, kBotchan, kNdlOnly, kNobody});
    // Waits for NDL's query to arrive before stopping.
    ASSERT_TRUE(WaitUntil([this] { return !env.ndl().Requests().isEmpty(); }));
    driver->ActionIsbnSearchCancelExecute();
    ASSERT_TRUE(Finished());

    // The three books NDL was asked for went in one query; nothing followed it.
    ASSERT_EQ(env.ndl().Requests().size(), 1);
    EXPECT_EQ(env.ndl().RequestedIsbns(), QStringList({kBotchan, kNdlOnly, kNobody}));
    EXPECT_EQ(table.GetCellText(1, 1), QStringLiteral("こころ "));
    // openBD's part had arrived; NDL's answer came after the stop and stays out.
    EXPECT_EQ(BookCells(2), QStringList({QStringLiteral("坊っちゃん "), QStringLiteral(" "), QStringLiteral("1989-05 "), QStringLiteral(" ")}));
    // Empty strings, not " ": the row got no answer at all.
    EXPECT_EQ(BookCells(3), QStringList(4, QString()));
}
