/*
 * Checks the edition round, which looks a book up in a library catalogue under another edition's
 * ISBN only when the catalogue lacks the listed one. NDL knows two works with two editions each,
 * and 松江 holds one edition of the first work and the listed book of the second. After a keyless
 * search of both listed ISBNs, the test counts catalogue requests and NDL title searches and reads
 * the extra-edition counters. It also checks that only the first row has a better edition, with
 * that edition's catalogue URL, while its cell still shows the not-held marker.
 */
#include "books/isbn.h"
#include "support/search_driver_fixture.h"

#include <gtest/gtest.h>

namespace {

const QString kMatsue = QStringLiteral("松江市立図書館");
// Two works of two editions each: the catalogue holds neither of the
// first's listed 単行本 but its 文庫, and the second's listed book itself.
const QString kTankobon = QStringLiteral("4000000012");
const QString kBunko = QStringLiteral("4101010137");
const QString kHeld = QStringLiteral("4000000020");
const QString kHeldsOther = QStringLiteral("4000000039");

} // namespace

using EditionRound = SearchDriverFixture;

TEST_F(EditionRound, ACatalogueIsAskedOneRequestAnEditionAndOnlyWhereItLacksTheBook)
{
    // Adds an NDL record under the ISBN-13 form, with price 800円, a year.month date and an
    // optional series.
    const auto add = [&](const QString& isbn10, const QString& title, const QString& year, const QString& series) {
        env.ndl().AddBook({Isbn10ToIsbn13(isbn10), title, QStringLiteral("800円"), year + QStringLiteral(".4"), year, {}, {},
                           {}, series});
    };
    add(kTankobon, QStringLiteral("こころ"), QStringLiteral("2009"), QString());
    add(kBunko, QStringLiteral("こころ"), QStringLiteral("2012"), QStringLiteral("新潮文庫"));
    add(kHeld, QStringLiteral("三四郎"), QStringLiteral("2010"), QString());
    add(kHeldsOther, QStringLiteral("三四郎"), QStringLiteral("2015"), QStringLiteral("新潮文庫"));
    FakeCatalogue& matsue = env.catalogue(CatalogueKind::Matsue);
    matsue.Hold(kBunko, {QStringLiteral("1111111")});
    matsue.Hold(kHeld, {QStringLiteral("2222222")});
    matsue.Hold(kHeldsOther, {QStringLiteral("3333333")});

    // Runs without a key, using the openBD source plus extra settings lines in CRLF form.
    Prepare({kMatsue}, false, SearchEnvironment::kOpenBdSource + QStringLiteral("NdlIntervalMs=200\r\nEditions=1\r\n"));
    driver->ActionIsbnFindExecute({kTankobon, kHeld});
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(frontEnd.errors.isEmpty()) << frontEnd.errors.join(u'\n').toStdString();

    // The listed books, then the 文庫 alone: the book held there needs no other.
    EXPECT_EQ(matsue.requestCount(), 3);
    // The one NDL title search serves only the work whose listed book the catalogue lacked.
    EXPECT_EQ(env.ndl().TitleSearchCount(), 1);
    EXPECT_EQ(driver->ExtraEditionPairs(), 1);
    EXPECT_EQ(driver->DeliveredAnswers(), driver->ExpectedAnswers());
    EXPECT_TRUE(frontEnd.notices.contains(QStringLiteral("他の版: 1 件を追加で問い合わせ")));
    const int column = table.FirstLibraryColumn();
    const std::optional<TEditionAnswer> better = table.BetterEditionAt(column, 1);
    ASSERT_TRUE(better);
    EXPECT_EQ(better->Isbn13, Isbn10ToIsbn13(kBunko));
    EXPECT_EQ(better->Answer.Url, matsue.DetailUrlFor(kBunko));
    // The row's own cell still reports the listed book as not held; the found edition is kept
    // aside.
    EXPECT_EQ(table.GetCellText(column, 1), TLibraryAnswer::kNotHeldMarker);
    // Row 2's listed book is held, so it has no better edition.
    EXPECT_FALSE(table.BetterEditionAt(column, 2));
}
