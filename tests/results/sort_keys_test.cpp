/*
 * Checks that each table sort extracts keys once yet orders rows exactly as std::stable_sort with
 * the matching comparator would, ties included. FillRandomRows builds 400 rows from small value
 * pools full of edge cases, so many keys tie and some rows lack bookseller or library data. The
 * first test runs all four sorts in turn, twice, each starting from the order the previous one
 * left. It compares both the cell-by-cell view and Books() with a reference order. Further tests
 * check that a value changed after a sort is used by the next sort and lands in the right row, and
 * that StableSortByKey orders its integer keys correctly.
 */
#include "results_table_fixture.h"

#include "results/book_order.h"
#include "results/row_standing.h"
#include "results/stable_key_sort.h"
#include "support/numbered_isbn.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <random>

namespace {

QStringList IsbnsOf(const std::vector<TBookData>& books)
{
    QStringList isbns;
    for (const TBookData& book : books)
        isbns.append(book.Isbn);
    return isbns;
}

// The ISBN column top to bottom, as a view reads it cell by cell.
QStringList ShownIsbns(const TResultsTable& table)
{
    // Rows start at 1 because row 0 is the header. Column 0 is the ISBN.
    QStringList isbns;
    for (int row = 1; row <= table.RecordCount(); ++row)
        isbns.append(table.GetCellText(0, row));
    return isbns;
}

} // namespace

// The sorts take each record's key out once and sort those; the order must
// be what a stable sort by the comparators gives, ties and all.
class SortKeysTest : public ResultsTableTest
{
protected:
    // Rows whose values come from small stocks, so that many tie; some rows
    // the bookseller never answered, some libraries not yet.
    void FillRandomRows(int count)
    {
        SelectLibraries({kMitaka, kInagi, kFussa});
        table_.SetLibrariesWithLendingStatus({kMitaka, kFussa});
        // Includes empty, non-numeric, negative, both qint32 extremes and a leading space, so the
        // key extraction must treat oddly formed amounts exactly as CompareByAmount does.
        const QStringList amounts{QString(), QStringLiteral("0"), QStringLiteral("1500"), QStringLiteral("800"),
                                  QStringLiteral("abc"), QStringLiteral("-3"), QStringLiteral("2147483647"),
                                  QStringLiteral("-2147483648"), QStringLiteral(" 800")};
        // Partial dates, a trailing letter, a fullwidth digit, a character outside the BMP and an
        // embedded NUL, for the date key.
        const QStringList dates{QString(), QStringLiteral("2010-12"), QStringLiteral("2010-12-01"),
                                QStringLiteral("2010-12-01x"), QStringLiteral("2011"), QString::fromUtf16(u"\uFF12"),
                                QString::fromUtf16(u"\U0001F4D6"), QStringLiteral("2010-12-01\u0000")};
        // Includes 1,234 with a thousands separator.
        const QStringList ranks{QString(), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("1,234"),
                                QStringLiteral("99999")};
        const QStringList statuses{QStringLiteral("貸出可"), QStringLiteral("貸出中"), QStringLiteral("蔵書なし"),
                                   QStringLiteral("謎の状態")};
        // A fixed seed makes the rows, and so any failure, the same on every run.
        std::mt19937 random(7);
        const auto pick = [&](const QStringList& stock) { return stock[int(random() % stock.size())]; };
        QStringList isbns;
        for (int i = 0; i < count; ++i)
            isbns.append(NumberedIsbn(i));
        table_.SetIsbnList(isbns);
        for (const QString& isbn : isbns) {
            // One row in five never gets bookseller data.
            if (random() % 5 != 0)
                table_.SetAmazonData(std::vector{Delivered(isbn, QStringLiteral("t"), pick(amounts), pick(dates), pick(ranks))});
            for (const QString& library : {kMitaka, kInagi, kFussa}) {
                // Rolls 0–1 give a found answer, with a status only for the two libraries that
                // show lending status. Roll 2 gives a failure, roll 3 leaves the library
                // unanswered, and rolls 4–5 store a default answer.
                const unsigned roll = random() % 6;
                TLibraryAnswer answer;
                if (roll < 2) {
                    answer = TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/") + isbn);
                    if (library != kInagi)
                        answer.Status = pick(statuses);
                } else if (roll == 2) {
                    answer = TLibraryAnswer::Failure(QStringLiteral("HTTP 500"));
                } else if (roll == 3) {
                    continue;
                }
                table_.SetLibraryAnswer(isbn, answer, library);
            }
        }
    }
};

TEST_F(SortKeysTest, EverySortGivesTheComparatorsStableOrderFromWhateverOrderCameBefore)
{
    FillRandomRows(400);
    // Lifts a two-book comparator to the four-argument form, ignoring the standings.
    const auto byBook = [](bool (*less)(const TBookData&, const TBookData&)) {
        return [less](const TBookData& x, const TBookData& y, const TRowStanding&, const TRowStanding&) {
            return less(x, y);
        };
    };
    using Less = std::function<bool(const TBookData&, const TBookData&, const TRowStanding&, const TRowStanding&)>;
    // Pairs each table sort with the comparator whose stable order it must reproduce. Only
    // availability compares row standings instead of books.
    const std::vector<std::pair<void (TResultsTable::*)(), Less>> sorts{
        {&TResultsTable::SortByAmount, byBook(CompareByAmount)},
        {&TResultsTable::SortByPublicationDate, byBook(CompareByPublicationDate)},
        {&TResultsTable::SortBySalesRank, byBook(CompareBySalesRank)},
        {&TResultsTable::SortByAvailability,
         [](const TBookData&, const TBookData&, const TRowStanding& x, const TRowStanding& y) {
             return CompareByAvailability(x, y);
         }},
    };
    // Each sort starts from the order the one before left, twice round.
    for (int round = 0; round < 2; ++round) {
        for (const auto& entry : sorts) {
            const auto sort = entry.first;
            const Less& less = entry.second;
            // Sorts row indices rather than rows, so ties keep the table's current order just as a
            // stable sort of the rows would.
            std::vector<size_t> expected(table_.Books().size());
            std::iota(expected.begin(), expected.end(), size_t(0));
            // Snapshots are taken before the sort, because the sort reorders the table's own
            // vectors.
            const std::vector<TBookData> books = table_.Books();
            const std::vector<TRowStanding> standings = table_.Standings();
            std::stable_sort(expected.begin(), expected.end(), [&](size_t x, size_t y) {
                return less(books[x], books[y], standings[x], standings[y]);
            });
            QStringList expectedIsbns;
            for (const size_t row : expected)
                expectedIsbns.append(books[row].Isbn);

            (table_.*sort)();
            // Read row by row, as a view does right after the sort, and as a whole.
            EXPECT_EQ(ShownIsbns(table_), expectedIsbns);
            // Books() must agree with what the cells show, so the stored data and the view cannot
            // drift apart after a sort.
            EXPECT_EQ(IsbnsOf(table_.Books()), expectedIsbns);
        }
    }
}

TEST_F(SortKeysTest, ARowChangedAfterASortSortsByItsNewValueAndAnswersFindTheirRows)
{
    SelectLibraries({kMitaka});
    table_.SetLibrariesWithLendingStatus({kMitaka});
    const QStringList isbns{NumberedIsbn(1), NumberedIsbn(2), NumberedIsbn(3)};
    table_.SetIsbnList(isbns);
    const QStringList amounts{QStringLiteral("100"), QStringLiteral("300"), QStringLiteral("200")};
    for (int i = 0; i < 3; ++i)
        table_.SetAmazonData(std::vector{Delivered(isbns[i], QStringLiteral("t"), amounts[i], {}, amounts[i])});
    table_.SortByAmount();
    // Amounts 300, 200, 100: the amount sort puts the dearest first.
    EXPECT_EQ(ShownIsbns(table_), (QStringList{isbns[1], isbns[2], isbns[0]}));

    // The cheapest becomes the dearest and the best ranked.
    table_.SetAmazonData(std::vector{Delivered(isbns[0], QStringLiteral("t"), QStringLiteral("900"), {},
                                               QStringLiteral("50"))});
    table_.SortByAmount();
    // 900, 300, 200 shows that the new amount, not a key kept from the earlier sort, was used.
    EXPECT_EQ(ShownIsbns(table_), (QStringList{isbns[0], isbns[1], isbns[2]}));
    table_.SortBySalesRank();
    // Ranks 50, 200, 300: rank sorts best first, so the third book moves ahead of the second.
    EXPECT_EQ(ShownIsbns(table_), (QStringList{isbns[0], isbns[2], isbns[1]}));

    // An answer after the sort lands in its book's row, and the next sort
    // by 借りられる所 takes it in.
    TLibraryAnswer available = TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/3"));
    available.Status = QStringLiteral("貸出可");
    table_.SetLibraryAnswer(isbns[2], available, kMitaka);
    // The third book now sits in row 2, and its answer must go there rather than to its original
    // row 3.
    EXPECT_EQ(table_.GetCellText(table_.FirstLibraryColumn(), 2), QStringLiteral("https://opac.example/3"));
    table_.SortByAvailability();
    // The only row with 貸出可 rises to row 1.
    EXPECT_EQ(table_.GetCellText(0, 1), isbns[2]);
    EXPECT_EQ(table_.GetCellText(table_.AvailabilityColumn(), 1), QStringLiteral("貸出可: ") + kMitaka);
}

TEST(StableSortByKey, OrdersByEveryByteOfTheKeyAndKeepsEqualKeysInOrder)
{
    std::vector<TKeyedSlot> items;
    std::mt19937 random(11);
    // Values on byte boundaries (255/256, 65536) and at both signed extremes, so every byte of the
    // key and the sign handling are tested.
    const std::vector<qint32> values{std::numeric_limits<qint32>::min(), -70000, -1, 0, 1, 255, 256, 65536,
                                     std::numeric_limits<qint32>::max()};
    for (quint32 slot = 0; slot < 1000; ++slot)
        items.push_back({DescendingKey(values[random() % values.size()]), slot});
    std::vector<TKeyedSlot> expected = items;
    // The reference orders keys by their own operator< with a stable sort.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TKeyedSlot& x, const TKeyedSlot& y) { return x.Key < y.Key; });
    StableSortByKey(items);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].Slot, expected[i].Slot) << i;
    // Descending keys: the largest number first.
    EXPECT_EQ(items.front().Key, DescendingKey(std::numeric_limits<qint32>::max()));
    // AscendingKey keeps order across the sign change from -1 to 0.
    EXPECT_LT(AscendingKey(-1), AscendingKey(0));
}
