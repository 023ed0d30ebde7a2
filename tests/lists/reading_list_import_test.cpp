/*
 * Tests ImportReadingList and ImportReadingListFile. They take raw bytes or a file in an unknown
 * encoding and decide which form the list has: a ブクログ CSV, a CSV with a header, an HTML page or
 * plain text. They return a TImportedList holding the ISBN-13s in first-seen order, with counts of
 * duplicates and of entries without a valid ISBN. Input that is not text, holds no ISBN or is too
 * large raises ReadingListRefused. It carries a reason and a message built from the source label
 * passed in. BooklogRow builds export rows, and RefusalOf reports why a read was refused.
 */
#include "lists/reading_list_import.h"
#include "lists/reading_list_refused.h"
#include "support/temp_folder.h"
#include "util/code_page.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The ISBN-13 forms the lists must yield; the rows mostly give these books as ISBN-10s.
const QString kKokoro13 = QStringLiteral("9784101010137");
const QString kBotchan13 = QStringLiteral("9784003101018");

// One ブクログ row of 18 columns.
QString BooklogRow(const QString& item, const QString& isbn13, const QString& review, const QString& title)
{
    // The item code fills column 2, the ISBN-13 column 3, the review column 7 and the title column
    // 12. The review is pasted in raw, so a caller must quote it as CSV itself when it holds
    // commas, quotes or line breaks.
    return QStringLiteral("1,%1,%2,-,5,読み終わった,%3,,,2024-01-05 10:00:00,,%4,夏目漱石,新潮社,1952,,,400\r\n")
        .arg(item, isbn13, review, title);
}

// A refused read returns its reason. A list that is read instead fails the test, and TooLarge is
// returned only so the function has a value.
ReadingListRefused::TReason RefusalOf(QByteArrayView bytes)
{
    try {
        ImportReadingList(bytes, QStringLiteral("テスト"));
    } catch (const ReadingListRefused& refused) {
        return refused.reason();
    }
    // Marks the failure without returning at once, so the caller's comparison still runs.
    ADD_FAILURE() << "the list was read";
    return ReadingListRefused::TReason::TooLarge;
}

} // namespace

TEST(ReadingListImport, ReadsABooklogExportByItsColumnsOnly)
{
    // The review holds quotes, commas, a line break and an ISBN of its own,
    // which is the reader's text and no book of the list.
    const QString text = BooklogRow(QStringLiteral("4101010137"), kKokoro13,
                                    QStringLiteral("\"「先生」の遺書、\"\"私\"\"は\r\nISBN 4334030491 と比べた\""),
                                    QStringLiteral("こころ"))
                         + BooklogRow(QStringLiteral("B00ABCDEFG"), QString(), QString(), QStringLiteral("電子版"))
                         + BooklogRow(QStringLiteral("4003101014"), QString(), QString(), QStringLiteral("坊っちゃん"))
                         + BooklogRow(QStringLiteral("4101010137"), QString(), QString(), QStringLiteral("こころ"));
    TempFolder folder;
    // Written as Shift_JIS, so ImportReadingListFile has to detect the encoding from the bytes.
    folder.write(QStringLiteral("booklog.csv"), EncodeCodePage(text, kCodePageShiftJis));

    const TImportedList list = ImportReadingListFile(folder.file(QStringLiteral("booklog.csv")));
    EXPECT_EQ(list.form, TListForm::BooklogCsv);
    // The first row gives its book by its own ISBN-13 column. The third has an empty ISBN-13
    // column, so its item code 4003101014 becomes kBotchan13. The fourth repeats the first and
    // counts only as a duplicate.
    EXPECT_EQ(list.isbns, QStringList({kKokoro13, kBotchan13}));
    EXPECT_EQ(list.duplicates, 1);
    EXPECT_EQ(list.withoutIsbn, 1);
    // The summary reports the same counts as the list fields: two books, one duplicate and one
    // item without an ISBN.
    EXPECT_EQ(ImportSummary(list), QStringLiteral("ブクログのCSVから 2 冊を読み込みました（重複 1、ISBNのない項目 1）"));
}

TEST(ReadingListImport, ReadsTheNamedColumnOfACsvWithAByteOrderMark)
{
    const QString text = QStringLiteral("\uFEFFタイトル,著者,ASIN,登録日\n"
                                        "\"こころ, 新装版\",夏目漱石,4101010137,2024/01/05\n"
                                        "電子書籍,誰か,B00ABCDEFG,2024/01/06\n"
                                        "坊っちゃん,夏目漱石,978-4-00-310101-8,2024/01/07\n"
                                        "\n"
                                        "番号違い,誰か,4101010138,2024/01/08\n");
    // The byte-order mark is dropped before the header is read. The quoted title keeps its comma
    // instead of shifting the columns.
    const TImportedList list = ImportReadingList(text.toUtf8(), QStringLiteral("テスト"));
    EXPECT_EQ(list.form, TListForm::HeaderCsv);
    EXPECT_EQ(list.isbns, QStringList({kKokoro13, kBotchan13}));
    // The two without an ISBN are the e-book's code and 4101010138, whose last digit fails the
    // check. The blank line counts as no entry at all.
    EXPECT_EQ(list.withoutIsbn, 2);
    EXPECT_EQ(list.duplicates, 0);

    // With both columns, an e-book's empty ISBN leaves its ASIN, which is none.
    const QString both = QStringLiteral("ASIN,ISBN\n4003101014,9784101010137\nB00ABCDEFG,\n4101010137,\n");
    const TImportedList fromBoth = ImportReadingList(both.toUtf8(), QStringLiteral("テスト"));
    // The ISBN column wins over the ASIN column, so the first row's ASIN 4003101014 is never read.
    // The third row falls back to its ASIN, finds the same book and counts as a duplicate.
    EXPECT_EQ(fromBoth.isbns, QStringList({kKokoro13}));
    EXPECT_EQ(fromBoth.duplicates, 1);
    EXPECT_EQ(fromBoth.withoutIsbn, 1);
}

TEST(ReadingListImport, FindsTheBooksOfAPageOfLinksInTheirOrder)
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><body><ul>"
        "<li><a href=\"https://www.amazon.co.jp/dp/4061000012/ref=x\">一</a> ISBN 4061000012</li>"
        "<li><a href=\"https://www.amazon.co.jp/gp/product/B00ABCDEFG\">電子版</a></li>"
        "<li><a href=\"https://www.amazon.co.jp/exec/obidos/ASIN/4061000020\">二</a></li>"
        "<li><a href=\"https://www.amazon.co.jp/gp/aw/d/4061000039\">三</a></li>"
        "<li><a href=\"https://booklog.jp/item/1/4061000047\">四</a></li>"
        "<li><a href=\"https://calil.jp/book/4061000055\">五</a></li>"
        "<li><a href=\"https://www.hanmoto.com/bd/isbn/9784061000063\">六</a></li>"
        "<li><a href=\"https://www.kinokuniya.co.jp/f/dsg-01-9784061000070\">七</a></li>"
        "<li><a href=\"https://www.maruzenjunkudo.co.jp/products/9784061000087\">八</a></li>"
        "<li><a href=\"https://www.e-hon.ne.jp/bec/SA/Detail?refBook=9784061000094&amp;Action_id=121\">九</a></li>"
        "<li><a href=\"https://www.books.or.jp/book-details/9784061000100\">十</a></li>"
        "<li><a href=\"https://ndlsearch.ndl.go.jp/search?cs=bib&amp;f-isbn=9784061000117\">十一</a></li>"
        "<li><a href=\"https://www.google.com/url?q=https%3A%2F%2Fwww.amazon.co.jp%2Fdp%2F4061000128\">十二</a></li>"
        "<li><a href=\"https://www.amazon.co.jp/dp/4061000138\">番号違いのリンク</a></li>"
        "<li>お問い合わせ 03-3456-7890、注文番号 4101010138、ISBN 4101010138</li>"
        "<li>ISBN978-4-06-100013-1 と 9784061000018（一と同じ本）</li>"
        "</ul></body></html>");
    const TImportedList list = ImportReadingList(page.toUtf8(), QStringLiteral("テスト"));
    EXPECT_EQ(list.form, TListForm::Html);
    // Link targets give ISBNs from their paths or query values, including one percent-encoded
    // inside a redirect. Each is turned into an ISBN-13 in document order. The last entry comes
    // from the ISBN text at the end, because the link to 4061000138 fails its check digit.
    EXPECT_EQ(list.isbns,
              QStringList({"9784061000018", "9784061000025", "9784061000032", "9784061000049", "9784061000056",
                           "9784061000063", "9784061000070", "9784061000087", "9784061000094", "9784061000100",
                           "9784061000117", "9784061000124", "9784061000131"}));
    // The link's own ISBN text and the ISBN-13 of book one.
    EXPECT_EQ(list.duplicates, 2);
    // The e-book, the link with a wrong check digit, the labelled wrong one;
    // the telephone number and the bare wrong number are no entries.
    EXPECT_EQ(list.withoutIsbn, 3);
}

TEST(ReadingListImport, ReadsJapaneseWritingOfIsbnsInEucJp)
{
    // Full-width digits and dashes, a 979 book, blanks between ISBNs and an
    // ISBN-10 of a book already named by its ISBN-13.
    const QString text = QStringLiteral("読みたい本\n"
                                        "・こころ ＩＳＢＮ：９７８ー４ー１０ー１０１０１３ー７\n"
                                        "・坊っちゃん ISBN-10: 4-00-310101-4\n"
                                        "・楽譜 979-1-234567-89-6\n"
                                        "・9784061313590 4101010137\n");
    // EUC-JP bytes. Full-width letters, digits and long-sound marks used as dashes must still give
    // kKokoro13.
    const TImportedList list = ImportReadingList(EncodeCodePage(text, kCodePageEucJp), QStringLiteral("テスト"));
    EXPECT_EQ(list.form, TListForm::Text);
    // The hyphenated ISBN-10 gives kBotchan13. The 979 book keeps its own prefix. Of the two ISBNs
    // separated by a space, the second repeats kKokoro13 and counts as the one duplicate.
    EXPECT_EQ(list.isbns, QStringList({kKokoro13, kBotchan13, "9791234567896", "9784061313590"}));
    EXPECT_EQ(list.duplicates, 1);
    EXPECT_EQ(list.withoutIsbn, 0);

    // A byte-order mark decides over what the bytes look like.
    const QString utf16 = QStringLiteral("\uFEFFこころ 4101010137");
    // Raw UTF-16 in the machine's byte order, with the byte-order mark written the same way, so
    // the mark alone says how to decode it.
    const QByteArray bytes(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    EXPECT_EQ(ImportReadingList(bytes, QStringLiteral("テスト")).isbns, QStringList({kKokoro13}));
}

TEST(ReadingListImport, RefusesWhatIsNoListOfBooks)
{
    // Binary bytes followed by padding are refused as not text.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(200, '\x01');
    EXPECT_EQ(RefusalOf(png), ReadingListRefused::TReason::NotText);
    // A list whose only value is no ISBN is refused with NoIsbn rather than returned empty.
    EXPECT_EQ(RefusalOf("ASIN\nB00ABCDEFG\n"), ReadingListRefused::TReason::NoIsbn);
    try {
        ImportReadingList(QByteArray("電話 03-3456-7890\n"), QStringLiteral("クリップボードの内容"));
        FAIL();
    } catch (const ReadingListRefused& refused) {
        // The label given as the second argument opens the message.
        EXPECT_EQ(refused.message(), QStringLiteral("クリップボードの内容にISBNが見つかりませんでした。"));
    }

    TempFolder folder;
    QFile large(folder.file(QStringLiteral("large.html")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // The file is sized one byte over kLargestReadingList without writing any content. The message
    // gives the file's name and the limit in MiB.
    ASSERT_TRUE(large.resize(kLargestReadingList + 1));
    large.close();
    try {
        ImportReadingListFile(large.fileName());
        FAIL();
    } catch (const ReadingListRefused& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("ファイル「large.html」は 64 MiB を超えるため読み込みません。"));
    }
    // A file that does not exist raises FileError, not ReadingListRefused.
    EXPECT_THROW(ImportReadingListFile(folder.file(QStringLiteral("missing.csv"))), FileError);
}

TEST(ReadingListImport, APageWhoseFirstLineOnlyLooksLikeACsvHeaderIsReadAsText)
{
    // Only the first line looks like a CSV header. The markup on the next line makes the input
    // read as HTML, and the ISBN in its text is found.
    const QByteArray page = "title,isbn,author\n<p>こころ ISBN 4101010137</p>";
    const TImportedList list = ImportReadingList(page, QStringLiteral("テスト"));
    EXPECT_EQ(list.form, TListForm::Html);
    EXPECT_EQ(list.isbns, QStringList({kKokoro13}));
}
