/*
 * Checks that library answers come back exactly as stored, whether kept in TLibraryAnswers, shown
 * in the results table or written to CSV. The first test inserts answers of many shapes keyed by
 * library name and reads each back, including its Fetched time to the millisecond. It then checks
 * that a copy keeps its values after the original changes, and that insertion order does not
 * affect equality. The second test uses the ResultsTableTest fixture to give two rows with
 * identical bookseller texts their own library answers, per cell and in UTF-8 CSV. The third fills
 * SharedTexts to its capacity first, so new texts cannot be shared, and checks that answers still
 * read back unchanged.
 */
#include "results_table_fixture.h"

#include "results/csv_writer.h"
#include "results/library_answers.h"
#include "results/shared_texts.h"

namespace {

// Builds a found answer through FromSearchResult and then overwrites Status, so the default empty
// status replaces whatever FromSearchResult may have set.
TLibraryAnswer Found(const QString& url, const QString& status = {})
{
    TLibraryAnswer answer = TLibraryAnswer::FromSearchResult(url);
    answer.Status = status;
    return answer;
}

// Answers of every shape a source gives, and some no source gives today.
std::vector<std::pair<QString, TLibraryAnswer>> Samples()
{
    // Carries a status, two branches with their own states, and a Fetched time, so every field of
    // a found answer is exercised at once.
    TLibraryAnswer calil = Found(QStringLiteral("https://opac.example/winj/opac/switch-detail.do?bibid=1100123456"),
                                 QStringLiteral("貸出可"));
    calil.Branches = {{QStringLiteral("中央図書館"), QStringLiteral("貸出可")}, {QStringLiteral("駅前分室"), QStringLiteral("貸出中")}};
    calil.Fetched = QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC);
    TLibraryAnswer failed = TLibraryAnswer::Failure(QStringLiteral("HTTP 500"));
    TLibraryAnswer exactTime = Found(QStringLiteral("http://x.example/record"));
    // The 123 ms part and local time let the millisecond check below catch a store that keeps only
    // whole seconds or drops the time zone.
    exactTime.Fetched = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::LocalTime);
    TLibraryAnswer old = TLibraryAnswer();
    // A default answer whose only set field is a time before 2000.
    old.Fetched = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // Has a URL with no slashes and a query, a status outside the usual ones, and a Message on an
    // answer that is also found.
    TLibraryAnswer odd = Found(QStringLiteral("ftp:abc?x=1&y=2"), QStringLiteral("謎の状態"));
    odd.Message = QStringLiteral("found, and still a message");
    // Makes the URL 20 + 70,000 characters long, well past 65,535.
    const TLibraryAnswer longUrl = Found(QStringLiteral("http://long.example/") + QString(70'000, u'a'));
    // Nine distinct keys, the last one the empty string, so the map must keep nine entries.
    return {
        {QStringLiteral("三鷹市立図書館"), calil},
        {QStringLiteral("稲城市立図書館"), Found(QStringLiteral("http://inagi.example/detail/4101010137/view"))},
        {QStringLiteral("福生市立図書館"), TLibraryAnswer()},
        {QStringLiteral("羽村市図書館"), failed},
        {QStringLiteral("品川区立図書館"), exactTime},
        {QStringLiteral("大阪府立図書館"), old},
        {QStringLiteral("大阪市立図書館"), odd},
        {QStringLiteral("松江市立図書館"), longUrl},
        {QString(), Found(QStringLiteral("1234"))},
    };
}

} // namespace

TEST(LibraryAnswers, GiveBackEveryAnswerAsItCameAlsoAfterAnotherReplacesOne)
{
    const auto samples = Samples();
    TLibraryAnswers answers;
    for (const auto& [library, answer] : samples)
        answers.insert(library, answer);
    // Equal sizes prove that no two sample names, the empty one included, collapsed into one
    // entry.
    ASSERT_EQ(answers.size(), qsizetype(samples.size()));
    for (const auto& [library, answer] : samples) {
        EXPECT_TRUE(answers.contains(library)) << library.toStdString();
        EXPECT_EQ(answers.value(library), answer) << library.toStdString();
        // Compares raw epoch milliseconds as well, so exactTime's ...123 ms and old's pre-2000
        // time must survive exactly.
        EXPECT_EQ(answers.value(library).Fetched.toMSecsSinceEpoch(), answer.Fetched.toMSecsSinceEpoch());
    }
    // A missing library is absent and reads as a default-constructed answer, not as an error.
    EXPECT_FALSE(answers.contains(QStringLiteral("どこか")));
    EXPECT_EQ(answers.value(QStringLiteral("どこか")), TLibraryAnswer());

    // A copy is equal and stays so when the original changes; the order of
    // insertion does not count.
    const TLibraryAnswers copy = answers;
    EXPECT_EQ(copy, answers);
    const TLibraryAnswer again = Found(QStringLiteral("https://opac.example/other/99999"), QStringLiteral("予約中"));
    // Replaces the answer for 稲城市立図書館. The size must stay nine, because insert on an existing key
    // overwrites it rather than adding a second entry.
    answers.insert(samples[1].first, again);
    EXPECT_EQ(answers.size(), qsizetype(samples.size()));
    EXPECT_EQ(answers.value(samples[1].first), again);
    // Neighbours keep their values, including the 70,000-character URL at index 7.
    EXPECT_EQ(answers.value(samples[0].first), samples[0].second);
    EXPECT_EQ(answers.value(samples[7].first), samples[7].second);
    // The copy still holds the old 稲城 answer, so copying must not share state that the later
    // insert could change.
    EXPECT_EQ(copy.value(samples[1].first), samples[1].second);
    EXPECT_FALSE(copy == answers);
    TLibraryAnswers reversed;
    for (auto sample = samples.crbegin(); sample != samples.crend(); ++sample)
        reversed.insert(sample->first, sample->second);
    // Inserting the samples in reverse gives a map equal to the forward-built copy.
    EXPECT_EQ(reversed, copy);

    // Glance on the copy gives the kind and status of 三鷹 without reading the full answer.
    const std::optional<TLibraryAnswers::TGlance> glance = copy.Glance(samples[0].first);
    ASSERT_TRUE(glance);
    EXPECT_EQ(glance->Kind, TLibraryAnswer::TKind::Found);
    EXPECT_EQ(glance->Status, QStringLiteral("貸出可"));
}

// Both rows get the same title pattern, price and date, so any texts the table shares between rows
// must not mix up their per-library answers.
TEST_F(ResultsTableTest, RowsSharingTextsShowAndWriteEachTheirOwnAnswer)
{
    SelectLibraries({kMitaka, kFussa});
    // Only 三鷹 gets a status column, which is why the CSV header has 三鷹市立図書館(状態) and no 福生 status
    // column.
    table_.SetLibrariesWithLendingStatus({kMitaka});
    const QStringList isbns{QStringLiteral("4101010137"), QStringLiteral("4003101014")};
    table_.SetIsbnList(isbns);
    // Same price, date and catalogue, other records.
    for (const QString& isbn : isbns)
        table_.SetAmazonData(std::vector{Delivered(isbn, QStringLiteral("題") + isbn, QStringLiteral("500"),
                                                   QStringLiteral("2001-01-01"))});
    table_.SetLibraryAnswer(isbns[0], Found(QStringLiteral("https://m.example/opac?id=0000123"), QStringLiteral("貸出中")), kMitaka);
    table_.SetLibraryAnswer(isbns[1], Found(QStringLiteral("https://m.example/opac?id=0000456"), QStringLiteral("貸出可")), kMitaka);
    table_.SetLibraryAnswer(isbns[0], Found(QStringLiteral("https://f.example/b/0000123")), kFussa);
    table_.SetLibraryAnswer(isbns[1], TLibraryAnswer::Failure(QStringLiteral("HTTP 503")), kFussa);

    // Library columns follow the selection order, so 福生 sits directly right of 三鷹.
    const int mitaka = table_.FirstLibraryColumn();
    const int fussa = mitaka + 1;
    EXPECT_EQ(table_.GetCellText(mitaka, 1), QStringLiteral("https://m.example/opac?id=0000123"));
    EXPECT_EQ(table_.GetCellText(mitaka, 2), QStringLiteral("https://m.example/opac?id=0000456"));
    EXPECT_EQ(table_.GetCellText(fussa, 1), QStringLiteral("https://f.example/b/0000123"));
    // A failure shows as エラー in the cell, and its message is available separately through
    // GetCellFailure.
    EXPECT_EQ(table_.GetCellText(fussa, 2), QStringLiteral("エラー"));
    EXPECT_EQ(table_.GetCellFailure(fussa, 2), QStringLiteral("HTTP 503"));
    EXPECT_EQ(table_.GetLibraryAnswer(mitaka, 2)->Status, QStringLiteral("貸出可"));

    // In row 1, 三鷹 is 貸出中 and 福生 is found with no status, so 借りられる所 names 福生 as 蔵書あり. In row 2,
    // 三鷹's 貸出可 is named and 福生 writes エラー. Ranking is empty because Delivered got no rank, and
    // each line ends in CRLF.
    EXPECT_EQ(QString::fromUtf8(CsvBytesOf(table_, TCsvEncoding::Utf8)),
              QStringLiteral("ISBN,書名(Amazon),金額,発売日,ﾗﾝｷﾝｸﾞ,借りられる所,三鷹市立図書館,三鷹市立図書館(状態),福生市立図書館\r\n"
                             "4101010137,題4101010137,500,2001-01-01,,\"蔵書あり: 福生市立図書館\","
                             "https://m.example/opac?id=0000123,貸出中,https://f.example/b/0000123\r\n"
                             "4003101014,題4003101014,500,2001-01-01,,\"貸出可: 三鷹市立図書館\","
                             "https://m.example/opac?id=0000456,貸出可,エラー\r\n"));
}

// Other tests in this program may already have put texts in the stock, so the loop stops at the
// first refused Keep instead of assuming it starts empty.
TEST(LibraryAnswers, ReadTheSameWhenTheSharedStockIsFull)
{
    // Fill the stock to its end: from then on a row keeps new texts itself.
    // (Texts already shared stay shared; other tests of this program only
    // read what they put in.)
    for (quint32 i = 0; i < SharedTexts::kCapacity; ++i) {
        if (!SharedTexts::Keep(QStringLiteral("filler %1").arg(i)))
            break;
    }
    // Confirms that the stock now refuses any new text.
    EXPECT_FALSE(SharedTexts::Keep(QStringLiteral("one more")));
    const TLibraryAnswer answer = Found(QStringLiteral("https://new.example/opac/9999999"), QStringLiteral("新しい状態"));
    TLibraryAnswers answers;
    answers.insert(QStringLiteral("新しい図書館"), answer);
    EXPECT_EQ(answers.value(QStringLiteral("新しい図書館")), answer);
    // Glance must also read the status stored outside the stock.
    EXPECT_EQ(answers.Glance(QStringLiteral("新しい図書館"))->Status, QStringLiteral("新しい状態"));
}
