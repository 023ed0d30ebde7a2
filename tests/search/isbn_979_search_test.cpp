/*
 * Checks that a 979-prefixed ISBN is searched only by its thirteen digits and never through an
 * ISBN-10 form. That form would name another, 978 book. Search runs one 松江 lookup either keyless
 * with the openBD source or with a key, then requires no errors and no failed lookups. One test
 * checks that openBD and NDL each receive the 13-digit ISBN and that NDL supplies the price openBD
 * lacked. The other plants the impostor's ISBN-10 at the bookseller and checks that the bookseller
 * is never asked.
 */
#include "support/search_driver_fixture.h"

#include <gtest/gtest.h>

namespace {

// A 979 book, and the 978 book that the ISBN-10 rule, applied to the 979
// book's middle digits, would name instead (123456789X).
const QString kScore = QStringLiteral("9791234567896");
// Shares the middle digits of kScore but has a 978 prefix and its own check digit.
const QString kImpostor = QStringLiteral("9781234567897");
const QString kMatsue = QStringLiteral("松江市立図書館");

class Isbn979Search : public SearchDriverFixture
{
protected:
    void Search(bool keyless)
    {
        // With a key the source text is empty. Keyless it is the openBD source.
        Prepare({kMatsue}, /*withKey=*/!keyless, keyless ? SearchEnvironment::kOpenBdSource : QString());
        // The hyphenated input must reach each source as the bare 13 digits.
        driver->ActionIsbnFindExecute({QStringLiteral("979-1-234567-89-6")});
        ASSERT_TRUE(Finished());
        EXPECT_TRUE(frontEnd.errors.isEmpty()) << frontEnd.errors.join(u'\n').toStdString();
        EXPECT_EQ(driver->FailedLookups(), 0);
    }
};

} // namespace

TEST_F(Isbn979Search, EverySourceIsAskedByTheThirteenDigits)
{
    // openBD has no price for kScore but does have the impostor, so a lookup under the wrong ISBN
    // would show 900.
    env.openBd().AddBooks({{kScore, QStringLiteral("楽譜の本"), QString(), QStringLiteral("20200401")},
                           {kImpostor, QStringLiteral("別の本"), QStringLiteral("900"), QStringLiteral("20010101")}});
    env.ndl().AddBook({kScore, QStringLiteral("楽譜の本"), QStringLiteral("1,800円"), QStringLiteral("2020.4"),
                       QStringLiteral("2020")});
    env.catalogue(CatalogueKind::Matsue).Hold(kScore, {QStringLiteral("7654321")});
    Search(/*keyless=*/true);

    EXPECT_EQ(table.GetCellText(0, 1), kScore);
    EXPECT_TRUE(table.GetCellText(1, 1).startsWith(QStringLiteral("楽譜の本"))) << table.GetCellText(1, 1).toStdString();
    // The price comes from NDL, asked because openBD had none.
    EXPECT_TRUE(table.GetCellText(2, 1).startsWith(QStringLiteral("1800"))) << table.GetCellText(2, 1).toStdString();
    // Column 5 is the 松江 column, which holds the catalogue's detail URL for the 979 book.
    EXPECT_EQ(table.GetCellText(5, 1), env.catalogue(CatalogueKind::Matsue).DetailUrlFor(kScore));
    // Exactly one openBD request, carrying only the 13-digit ISBN.
    ASSERT_EQ(env.openBd().Requests().size(), 1);
    EXPECT_EQ(env.openBd().Requests().front().isbns, QStringList({kScore}));
    ASSERT_FALSE(env.ndl().Requests().isEmpty());
    EXPECT_EQ(env.ndl().Requests().front().isbns, QStringList({kScore}));
}

TEST_F(Isbn979Search, TheBooksellerIsNotAskedForAnItemOfAnotherBook)
{
    // The bookseller knows only the impostor's ISBN-10, so any request for this book would match
    // the wrong item.
    env.bookseller().AddBook({QStringLiteral("123456789X"), QStringLiteral("別の本"), QStringLiteral("900"),
                              QStringLiteral("2001-01-01"), QStringLiteral("5"), QString()});
    Search(/*keyless=*/false);

    EXPECT_EQ(table.GetCellText(0, 1), kScore);
    // The title stays empty because no source was allowed to fill it from the impostor.
    EXPECT_EQ(table.GetCellText(1, 1), QString());
    EXPECT_TRUE(env.bookseller().Requests().isEmpty());
    // 松江 holds nothing in this test, so its cell shows ×.
    EXPECT_EQ(table.GetCellText(5, 1), QStringLiteral("×"));
    // Skipping the bookseller still counts as a delivered answer, so the search is complete.
    EXPECT_EQ(driver->DeliveredAnswers(), driver->ExpectedAnswers());
}
