/*
 * Tests the availability summary column the results table adds once some selected libraries report
 * lending status. It covers the column's text, the sort by availability, row kinds with their
 * filters and counts, batched answers, the CSV export and better answers from other editions.
 * AvailabilityTest extends ResultsTableTest with eight fixed rows, each with an answer, or none,
 * from three libraries. Fill selects the libraries and marks two as reporting lending status. It
 * then calls FillBooks to start a new list and deliver each row's book, and applies every answer
 * that exists. Assertions name rows by the number NumberedIsbn was given, recovered from each
 * record's ISBN.
 */
#include "results_table_fixture.h"

#include "books/isbn.h"
#include "results/csv_writer.h"
#include "results/filtered_rows.h"
#include "results/row_filter.h"
#include "support/numbered_isbn.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <optional>

namespace {

// Header of the summary column.
const QString kHeader = QStringLiteral("借りられる所");

// An answer that holds the book with a given status. Its URL ends in the status, so each status
// shows a different link cell.
TLibraryAnswer Calil(const QString& status)
{
    TLibraryAnswer answer = TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/") + status);
    answer.Status = status;
    return answer;
}
// Held, with a catalogue link but no status.
TLibraryAnswer Catalogue() { return TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/record")); }
// A default answer means not held, shown as × in the CSV.
TLibraryAnswer NotHeld() { return TLibraryAnswer(); }
// A failure, shown as エラー in the grid and the CSV.
TLibraryAnswer Failed() { return TLibraryAnswer::Failure(QStringLiteral("接続できません")); }

// One row of the known table: its ISBN, title, author and what each library
// said (none: not answered yet).
struct TRow
{
    QString isbn;
    QString title;
    QString author;
    // std::nullopt leaves that library pending for the row.
    std::optional<TLibraryAnswer> mitaka, inagi, fussa;
};

} // namespace

// 三鷹 and 福生 through Calil, 稲城 by its catalogue, and a row of each kind.
class AvailabilityTest : public ResultsTableTest
{
protected:
    // Row 3 is entered as an ISBN-13 so that searches in either form can be checked. Row 6 has no
    // answer from 稲城 and row 7 none from 福生.
    const std::vector<TRow> rows{
        {NumberedIsbn(1), QStringLiteral("吾輩は猫である"), QStringLiteral("夏目漱石"), Calil(QStringLiteral("貸出中")), Catalogue(),
         Calil(QStringLiteral("貸出可"))},
        {NumberedIsbn(2), QStringLiteral("Python Tutorial"), QStringLiteral("Guido van Rossum"), Calil(QStringLiteral("貸出中")),
         NotHeld(), NotHeld()},
        {Isbn10ToIsbn13(NumberedIsbn(3)), QStringLiteral("こころ"), QStringLiteral("夏目漱石"), Calil(QStringLiteral("貸出中")), NotHeld(),
         Calil(QStringLiteral("貸出中"))},
        {NumberedIsbn(4), QStringLiteral("坊っちゃん"), QString(), NotHeld(), NotHeld(), NotHeld()},
        {NumberedIsbn(5), QStringLiteral("三四郎"), QString(), Failed(), NotHeld(), NotHeld()},
        {NumberedIsbn(6), QStringLiteral("それから"), QString(), NotHeld(), std::nullopt, NotHeld()},
        {NumberedIsbn(7), QStringLiteral("門"), QString(), Failed(), Catalogue(), std::nullopt},
        {NumberedIsbn(8), QStringLiteral("彼岸過迄"), QString(), Calil(QStringLiteral("予約中")), NotHeld(), Calil(QStringLiteral("休館中"))},
    };

    void Fill()
    {
        SelectLibraries({kMitaka, kInagi, kFussa});
        // 稲城 is selected but not marked as reporting status, so its catalogue answers tell only
        // whether the book is held.
        table_.SetLibrariesWithLendingStatus({kMitaka, kFussa});
        FillBooks();
        for (const TRow& row : rows) {
            for (const auto& [library, answer] : {std::pair{kMitaka, row.mitaka}, {kInagi, row.inagi}, {kFussa, row.fussa}}) {
                // Absent answers are skipped, so that library stays pending for the row.
                if (answer)
                    table_.SetLibraryAnswer(row.isbn, *answer, library);
            }
        }
    }
    // The rows as a new list, their books delivered, no library answered.
    void FillBooks()
    {
        QStringList isbns;
        for (const TRow& row : rows)
            isbns.append(row.isbn);
        // A new list, which drops whatever answers the table held before.
        table_.SetIsbnList(isbns);
        for (const TRow& row : rows) {
            TBookData book = Delivered(row.isbn, row.title);
            book.Author = row.author;
            // Books arrive one per call, as single-element vectors.
            table_.SetAmazonData(std::vector{book});
        }
    }
    QStringList SummaryColumn() const
    {
        QStringList texts;
        // Grid row 0 is the header, so grid row N shows record N-1.
        for (int row = 1; row < table_.GridRowCount(); ++row)
            texts.append(table_.GetCellText(kColumnAvailability, row));
        return texts;
    }
    // The row number (from the ISBN) of a record, and of records.
    static int Number(const TBookData& book) { return Isbn13ToIsbn10(book.Isbn).mid(1, 8).toInt(); }
    // Number takes the eight digits after the first digit of the record's ISBN-10, giving back the
    // value passed to NumberedIsbn. Numbers maps record indexes from a filter to these values.
    QList<int> Numbers(const std::vector<qsizetype>& records) const
    {
        QList<int> numbers;
        for (const qsizetype record : records)
            numbers.append(Number(table_.Books()[size_t(record)]));
        return numbers;
    }
    // A kind of std::nullopt lets every kind through; the text narrows the rows further.
    QList<int> Shown(std::optional<TRowKind> kind, const QString& text = QString()) const
    {
        return Numbers(ShownRows(table_, TRowFilter{kind, text}));
    }
};

TEST_F(AvailabilityTest, WithoutCalilTheColumnsAndTheCsvStayAsTheyWere)
{
    SelectLibraries({kMitaka, kInagi});
    table_.SetLibrariesWithLendingStatus({});
    table_.SetIsbnList({NumberedIsbn(1)});
    table_.SetLibraryAnswer(NumberedIsbn(1), Catalogue(), kMitaka);
    EXPECT_FALSE(table_.ShowsAvailability());
    // Five book columns then one per library, with no summary column and no status columns in the
    // CSV either.
    EXPECT_EQ(table_.GridColumnCount(), 7);
    EXPECT_EQ(table_.GetHeaderText(5), kMitaka);
    EXPECT_EQ(table_.GetCellText(5, 1), QStringLiteral("https://opac.example/record"));
    EXPECT_EQ(CsvTextOf(table_), QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,三鷹市立図書館,稲城市立図書館\r\n"
                                                "%1,,,,,https://opac.example/record,\r\n")
                                     .arg(NumberedIsbn(1)));
}

TEST_F(AvailabilityTest, TheSummaryTellsTheBestStatusAndWhoHasItAndNeverTakesAFailureForNotHeld)
{
    Fill();
    ASSERT_TRUE(table_.ShowsAvailability());
    EXPECT_EQ(table_.GetHeaderText(kColumnAvailability), kHeader);
    // The summary takes column 5, so the library columns start at 6 and 稲城's catalogue link is in
    // column 7.
    EXPECT_EQ(table_.FirstLibraryColumn(), 6);
    EXPECT_EQ(table_.GetHeaderText(6), kMitaka);
    EXPECT_EQ(table_.GetCellText(7, 1), QStringLiteral("https://opac.example/record"));
    // The summary cell carries no link.
    EXPECT_EQ(table_.GetCellUrl(kColumnAvailability, 1), QString());
    // Only the libraries with the best status are named: row 1 names 福生 alone, and row 3 names two
    // libraries at the same status. One failure among not-held answers gives エラー, never 蔵書なし. Row
    // 8 shows that 予約中 ranks above 休館中.
    EXPECT_EQ(SummaryColumn(), QStringList({
                                   QStringLiteral("貸出可: 福生市立図書館"),
                                   QStringLiteral("貸出中: 三鷹市立図書館"),
                                   QStringLiteral("貸出中: 三鷹市立図書館、福生市立図書館"),
                                   QStringLiteral("蔵書なし"),
                                   QStringLiteral("エラー"),
                                   QString(), // 稲城 has not answered: nothing is known yet
                                   QStringLiteral("蔵書あり: 稲城市立図書館"), // held: told though 福生 has not answered
                                   QStringLiteral("予約中: 三鷹市立図書館"),
                               }));

    // The CSV has it where the grid has it, each library's status after it.
    const QStringList lines = CsvTextOf(table_).split(QStringLiteral("\r\n"));
    // Each library reporting status gets a status column right after its own; 稲城 gets none.
    EXPECT_EQ(lines[0], QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,三鷹市立図書館,三鷹市立図書館(状態),"
                                       "稲城市立図書館,福生市立図書館,福生市立図書館(状態)"));
    EXPECT_EQ(lines[5], QStringLiteral("%1,三四郎,,,,エラー,エラー,,×,×,").arg(NumberedIsbn(5)));

    // An answer that arrives changes it at once, also one asked again.
    table_.SetLibraryAnswer(NumberedIsbn(6), Calil(QStringLiteral("館内のみ")), kInagi);
    // Even 稲城, which is not marked as reporting status, has the status it returns shown.
    EXPECT_EQ(table_.GetCellText(kColumnAvailability, 6), QStringLiteral("館内のみ: 稲城市立図書館"));
    table_.SetLibraryAnswer(NumberedIsbn(1), Calil(QStringLiteral("貸出中")), kFussa);
    // Asking 福生 again replaces its 貸出可 with 貸出中. The best status falls to 稲城's holding, which
    // ranks above 貸出中.
    EXPECT_EQ(table_.GetCellText(kColumnAvailability, 1), QStringLiteral("蔵書あり: 稲城市立図書館"));
    // The row's standing is updated along with its text.
    EXPECT_FALSE(IsOfKind(table_.Standings()[0], TRowKind::AvailableNow));
}

TEST_F(AvailabilityTest, SortsByBestStatusThenByHowManyHaveItThenNotHeldFailedAndPending)
{
    Fill();
    table_.SortByAvailability();
    QList<int> order;
    for (const TBookData& book : table_.Books())
        order.append(Number(book));
    // The order is 貸出可, then held with no status, then 貸出中 at two libraries before 貸出中 at one,
    // then 予約中. After those come not held, failed and pending.
    EXPECT_EQ(order, (QList<int>{1, 7, 3, 2, 8, 4, 5, 6}));
    // The rows moved with everything kept for them.
    EXPECT_EQ(table_.GetCellText(kColumnAvailability, 2), QStringLiteral("蔵書あり: 稲城市立図書館"));
    // The filter follows the table's new order, so row 7 now comes before row 5.
    EXPECT_EQ(Shown(TRowKind::Failed), (QList<int>{7, 5}));
    table_.SetLibraryAnswer(NumberedIsbn(6), Calil(QStringLiteral("貸出可")), kInagi);
    // The answer finds row 6 by its ISBN at its sorted place, grid row 8, and does not sort the
    // table again.
    EXPECT_EQ(table_.GetCellText(kColumnAvailability, 8), QStringLiteral("貸出可: 稲城市立図書館"));
}

TEST_F(AvailabilityTest, EachKindShowsItsRowsInTheTablesOrderAndIsCounted)
{
    Fill();
    // Kept answer by answer, each row stands as a count over its libraries has it.
    for (size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(table_.Standings()[row], StandingOf(table_.Books()[row], table_.LibraryNames())) << row;
    EXPECT_EQ(Shown(std::nullopt), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Shown(TRowKind::AvailableNow), (QList<int>{1}));
    // Kinds overlap: the available row 1 and the failed row 7 also count as held somewhere. The
    // pending row 6 falls under no kind.
    EXPECT_EQ(Shown(TRowKind::HeldSomewhere), (QList<int>{1, 2, 3, 7, 8}));
    EXPECT_EQ(Shown(TRowKind::HeldNowhere), (QList<int>{4}));
    EXPECT_EQ(Shown(TRowKind::Failed), (QList<int>{5, 7}));

    const TRowKindCounts counts = CountRowKinds(table_);
    // matching counts the rows the text lets through, which here is every row.
    EXPECT_EQ(counts.matching, 8);
    EXPECT_EQ(counts.Of(TRowKind::AvailableNow), 1);
    EXPECT_EQ(counts.Of(TRowKind::HeldSomewhere), 5);
    EXPECT_EQ(counts.Of(TRowKind::HeldNowhere), 1);
    EXPECT_EQ(counts.Of(TRowKind::Failed), 2);
    // Counted among the rows the text lets through.
    const TRowKindCounts natsume = CountRowKinds(table_, QStringLiteral("夏目"));
    // The author text matches rows 1 and 3, and the counts cover only those.
    EXPECT_EQ(natsume.matching, 2);
    EXPECT_EQ(natsume.Of(TRowKind::AvailableNow), 1);
    EXPECT_EQ(natsume.Of(TRowKind::HeldSomewhere), 2);
}

TEST_F(AvailabilityTest, TheTextMatchesTitleAuthorAndIsbnInAnyCaseAndForm)
{
    Fill();
    // Surrounding spaces are trimmed and case is ignored.
    EXPECT_EQ(Shown(std::nullopt, QStringLiteral("  pyTHON ")), (QList<int>{2}));
    EXPECT_EQ(Shown(std::nullopt, QStringLiteral("guido")), (QList<int>{2}));
    EXPECT_EQ(Shown(std::nullopt, QStringLiteral("夏目")), (QList<int>{1, 3}));
    EXPECT_EQ(Shown(TRowKind::AvailableNow, QStringLiteral("夏目")), (QList<int>{1}));
    // The ISBN as entered, in its other form, with hyphens, or a part of it.
    const QString isbn13 = Isbn10ToIsbn13(NumberedIsbn(3)); // entered so
    EXPECT_EQ(Shown(std::nullopt, NumberedIsbn(3)), (QList<int>{3}));
    // Hyphens in an ISBN are ignored.
    EXPECT_EQ(Shown(std::nullopt, isbn13.left(3) + u'-' + isbn13.mid(3, 1) + u'-' + isbn13.mid(4)), (QList<int>{3}));
    // Row 2, entered as an ISBN-10, is also found by its ISBN-13.
    EXPECT_EQ(Shown(std::nullopt, Isbn10ToIsbn13(NumberedIsbn(2))), (QList<int>{2}));
    // A hyphenated prefix that all eight ISBN-13 forms share matches every row.
    EXPECT_EQ(Shown(std::nullopt, QStringLiteral("978-4-0000000")), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Shown(std::nullopt, QStringLiteral("見つからない")), QList<int>());
    // A title that arrives later is found at once.
    TBookData later = Delivered(NumberedIsbn(4), QStringLiteral("草枕"));
    // The later title replaces row 4's title, and the text filter finds it with nothing rebuilt by
    // the test.
    table_.SetAmazonData(std::vector{later});
    EXPECT_EQ(Shown(std::nullopt, QStringLiteral("草枕")), (QList<int>{4}));
}

TEST_F(AvailabilityTest, FilteredRowsTakeAnswersInABurstLaterAndASortOrANewRowCountAtOnce)
{
    Fill();
    TFilteredRows filtered(table_);
    int changes = 0;
    QObject::connect(&filtered, &TFilteredRows::RowsChanged, [&] { ++changes; });
    filtered.SetFilter({TRowKind::Failed, QString()});
    EXPECT_EQ(Numbers(*filtered.ShownRecords()), (QList<int>{5, 7}));
    // Records are zero-based: grid row 2 shows record 6, which is row 7.
    EXPECT_EQ(filtered.RecordAt(2), 6);
    // The header plus two shown rows.
    EXPECT_EQ(filtered.GridRowCount(), 3);

    changes = 0;
    table_.SetLibraryAnswer(NumberedIsbn(6), Failed(), kInagi);
    table_.SetLibraryAnswer(NumberedIsbn(4), Failed(), kMitaka);
    // Answers do not signal RowsChanged right away.
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(WaitUntil([&] { return changes > 0; }));
    // The two answers are merged into one change.
    EXPECT_EQ(changes, 1);
    // Rows 4 and 6 are now failed too.
    EXPECT_EQ(Numbers(*filtered.ShownRecords()), (QList<int>{4, 5, 6, 7}));
    EXPECT_EQ(filtered.Counts().Of(TRowKind::Failed), 4);

    table_.SortByAvailability();
    EXPECT_EQ(changes, 2);
    // A sort signals at once, and the shown rows follow the new order.
    EXPECT_EQ(Numbers(*filtered.ShownRecords()), (QList<int>{7, 4, 5, 6}));
    // A search starting: the table shows its first record only, until the new list comes.
    table_.SetGridRowCount(2);
    EXPECT_EQ(filtered.GridRowCount(), 2);
    EXPECT_EQ(filtered.RecordAt(1), -1);
    EXPECT_EQ(filtered.Total(), 1);
}

TEST_F(AvailabilityTest, AnswersDeliveredInBatchesLandAsEachAloneWould)
{
    Fill();
    const auto cells = [this] {
        QStringList texts;
        for (int row = 1; row < table_.GridRowCount(); ++row)
            for (int column = 0; column < table_.GridColumnCount(); ++column)
                texts.append(table_.GetCellText(column, row));
        return texts;
    };
    // The reference cells and kinds, built from answers applied one at a time.
    const QStringList alone = cells();
    const QList<int> availableAlone = Shown(TRowKind::AvailableNow);
    const QList<int> nowhereAlone = Shown(TRowKind::HeldNowhere);

    // A new list clears the answers, so the same answers can be applied again in batches.
    FillBooks();
    QSignalSpy changed(&table_, &QAbstractItemModel::dataChanged);
    // One batch per library, reading each row's answer through a pointer to a TRow member.
    for (const auto& [library, answerOf] : {std::pair{kMitaka, &TRow::mitaka}, {kInagi, &TRow::inagi}, {kFussa, &TRow::fussa}}) {
        std::vector<std::pair<QString, TLibraryAnswer>> batch;
        for (const TRow& row : rows) {
            if (const std::optional<TLibraryAnswer>& answer = row.*answerOf)
                batch.emplace_back(row.isbn, *answer);
        }
        // The first answer repeated at the end must land as if it were applied once.
        batch.push_back(batch.front()); // an answer once per repeat of its key
        table_.SetLibraryAnswers(library, batch);
    }
    // Three batches, each signalling once for its library's column and once for the summary.
    EXPECT_EQ(changed.count(), 6); // each library's column and the summary, once a batch
    EXPECT_EQ(cells(), alone);
    EXPECT_EQ(Shown(TRowKind::AvailableNow), availableAlone);
    EXPECT_EQ(Shown(TRowKind::HeldNowhere), nowhereAlone);
}

TEST_F(AvailabilityTest, AnotherEditionThatDoesBetterCountsMarkedAndFillsItsCsvColumn)
{
    Fill();
    // Turns on the other-edition columns in the CSV.
    table_.SetEditionsAsked(true);
    TBookData bunko;
    bunko.Isbn = QStringLiteral("9784101010014");
    bunko.Series = QStringLiteral("新潮文庫");
    bunko.PublicationDate = QStringLiteral("2012-05");
    TBookData shinsou = bunko;
    shinsou.Isbn = QStringLiteral("9784101010021");
    // Row 2: 三鷹 has the book out, 稲城 and 福生 not at all.
    table_.SetOtherEditions(NumberedIsbn(2), {bunko, shinsou});
    table_.SetOtherEditionAnswer(NumberedIsbn(2), kMitaka, shinsou.Isbn, Calil(QStringLiteral("予約中")));
    // Column 6 is 三鷹, and grid row 2 is row 2.
    EXPECT_FALSE(table_.BetterEditionAt(6, 2)) << "予約中 is no better than the book's own 貸出中";
    table_.SetOtherEditionAnswer(NumberedIsbn(2), kFussa, bunko.Isbn, Failed());
    // Column 8 is 福生.
    EXPECT_FALSE(table_.BetterEditionAt(8, 2)) << "a failure tells nothing";
    table_.SetOtherEditionAnswer(NumberedIsbn(2), kFussa, shinsou.Isbn, Calil(QStringLiteral("貸出可")));
    table_.SetOtherEditionAnswer(NumberedIsbn(2), kInagi, bunko.Isbn, Catalogue());

    // 福生 has 貸出可 for the second edition, which beats the book's own not-held answer.
    const std::optional<TEditionAnswer> better = table_.BetterEditionAt(8, 2);
    ASSERT_TRUE(better);
    EXPECT_EQ(OtherEditionCellText(*better), QStringLiteral("他の版 貸出可"));
    // EditionsAt takes the record index, 1 for grid row 2.
    EXPECT_EQ(EditionLabel(*table_.EditionsAt(1)->Edition(better->Isbn13)), QStringLiteral("新潮文庫 2012 ISBN 9784101010021"));
    // The cell keeps the book's own answer; only the summary and standing take the other edition.
    EXPECT_EQ(table_.GetCellText(8, 2), QStringLiteral("×")) << "the cell keeps the book's own answer";
    EXPECT_EQ(table_.GetCellText(kColumnAvailability, 2), QStringLiteral("貸出可: 福生市立図書館(他の版)"));
    EXPECT_TRUE(table_.StandingAt(1).IsAvailableNow());
    // Three libraries hold it: 三鷹 its own copy, 稲城 the first edition and 福生 the second.
    EXPECT_EQ(table_.StandingAt(1).Holding, 3);

    const QStringList lines = CsvTextOf(table_).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,三鷹市立図書館,三鷹市立図書館(状態),"
                                       "三鷹市立図書館(他の版),稲城市立図書館,稲城市立図書館(他の版),福生市立図書館,"
                                       "福生市立図書館(状態),福生市立図書館(他の版)"));
    // Each other-edition column holds the better answer and that edition's ISBN. 三鷹's column is
    // empty because 予約中 was not better.
    EXPECT_EQ(lines[2], QStringLiteral("%1,\"Python Tutorial\",,,,\"貸出可: 福生市立図書館(他の版)\",https://opac.example/貸出中,"
                                       "貸出中,,×,\"蔵書あり 9784101010014\",×,,\"貸出可 9784101010021\"")
                            .arg(NumberedIsbn(2)));

    // A new list forgets them.
    table_.SetIsbnList({NumberedIsbn(2)});
    // The other editions of the earlier list are gone.
    EXPECT_EQ(table_.EditionsAt(0), nullptr);
}
