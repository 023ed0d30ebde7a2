/*
 * Checks the ISBN helpers by feeding literal texts and comparing results. NormalizeIsbn reduces
 * text to ISBN characters. Isbn13ToIsbn10 and Isbn10ToIsbn13 convert between the two forms, and
 * Isbn13Form names a book by one 13-digit text. IsValidIsbn and ValidIsbn13 check the check
 * characters, and SearchKeyOfIsbn chooses the form used as a key.
 */
#include "books/isbn.h"
#include "util/error.h"

#include <gtest/gtest.h>

TEST(NormalizeIsbn, KeepsOnlyDigitsAndXInTheirCase)
{
    EXPECT_EQ(NormalizeIsbn(QStringLiteral("978-4-10-101001-4")), QStringLiteral("9784101010014"));
    // Hyphens and the letters of a leading ISBN are dropped, and an x keeps its lower case.
    EXPECT_EQ(NormalizeIsbn(QStringLiteral("ISBN4-12-345678-x")), QStringLiteral("412345678x"));
    EXPECT_EQ(NormalizeIsbn(QStringLiteral(" 4\t1 0X")), QStringLiteral("410X"));
    // Full-width digits and Japanese text are not ISBN characters.
    EXPECT_EQ(NormalizeIsbn(QStringLiteral("９７８４１０１０１００１４")), QString());
    EXPECT_EQ(NormalizeIsbn(QStringLiteral("吾輩は猫である")), QString());
    EXPECT_EQ(NormalizeIsbn(QString()), QString());
}

TEST(Isbn13ToIsbn10, ComputesTheCheckCharacter)
{
    // The check is 11 minus the sum mod 11, with weights 10 down to 2 over positions 4 to 12. For
    // 410101001 the sum is 63, and 63 mod 11 is 8, giving 3.
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("9784101010014")), QStringLiteral("4101010013"));
    // Here the sum is 40 + 16 = 56, and 56 mod 11 is 1, so c is 10. In the next case the sum 44
    // leaves 0, so c is 11 and is written 0.
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("9784000000086")), QStringLiteral("400000008X")); // c = 10
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("9784000000024")), QStringLiteral("4000000020")); // c = 11
    // The prefix is skipped unexamined, and only positions 4 to 12 count.
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("9791234567896")), QStringLiteral("123456789X"));
    // Seventeen characters still convert. Positions 4 to 12 are 400000000, which sum to 40, and 40
    // mod 11 is 7, so the check is 4.
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("97840000000011234")), QStringLiteral("4000000004"));
    // An X in position 13 is ignored.
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("978412345678X")), QStringLiteral("4123456782"));
}

TEST(Isbn13ToIsbn10, LeavesShorterTextsAlone)
{
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("412345678x")), QStringLiteral("412345678x"));
    EXPECT_EQ(Isbn13ToIsbn10(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
    EXPECT_EQ(Isbn13ToIsbn10(QString()), QString());
}

TEST(Isbn13ToIsbn10, RaisesTheConversionErrorForXInTheBody)
{
    // Positions 3 to 11, counted from zero, form the body. Alternating x and X shows that neither
    // case is accepted there.
    for (int position = 3; position < 12; ++position) {
        QString isbn = QStringLiteral("9784101010014");
        isbn[position] = position % 2 ? u'x' : u'X';
        EXPECT_THROW(Isbn13ToIsbn10(isbn), ConversionError) << position;
    }
    try {
        Isbn13ToIsbn10(QStringLiteral("978x101010014"));
        FAIL();
    } catch (const QuillmoorError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("'x' is not a valid integer value"));
    }
}

TEST(Isbn10ToIsbn13, PrefixesAndComputesTheEanCheckDigit)
{
    // 978 is prefixed, then the EAN digit is added. Weights 1 and 3 over 978400310101 sum to 62,
    // and 10 minus 2 gives 8.
    EXPECT_EQ(Isbn10ToIsbn13(QStringLiteral("4003101014")), QStringLiteral("9784003101018"));
    EXPECT_EQ(Isbn10ToIsbn13(QStringLiteral("400000008X")), QStringLiteral("9784000000086"));
    EXPECT_EQ(Isbn10ToIsbn13(QStringLiteral("4062165937")), QStringLiteral("9784062165938"));
    EXPECT_EQ(Isbn10ToIsbn13(QStringLiteral("4798002062")), QStringLiteral("9784798002064"));
    EXPECT_EQ(Isbn10ToIsbn13(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_THROW(Isbn10ToIsbn13(QStringLiteral("40x3101014")), ConversionError);
}

TEST(Isbn13Form, NamesOneBookByOneTextWhateverTheSourceWrote)
{
    EXPECT_EQ(Isbn13Form(QStringLiteral("4-7980-0206-2")), QStringLiteral("9784798002064"));
    EXPECT_EQ(Isbn13Form(QStringLiteral("978-4-7980-0206-4")), QStringLiteral("9784798002064"));
    EXPECT_EQ(Isbn13Form(QStringLiteral("4-00-000008-x")), QStringLiteral("9784000000086"));
    // Neither form, or not an ISBN at all: nothing to compare.
    for (const QString& text : {QString(), QStringLiteral("123456789"), QStringLiteral("40x3101014"),
                                QStringLiteral("978400000008X"), QStringLiteral("JP 21847424")})
        EXPECT_EQ(Isbn13Form(text), QString()) << text.toStdString();
}

TEST(IsValidIsbn, AcceptsOnlyRightCheckCharactersOfBothForms)
{
    // ISBN-10 weights 10 down to 1 must sum to a multiple of 11. 4101010137 sums to 77, while
    // ending in 8 would give 78.
    EXPECT_TRUE(IsValidIsbn(u"4101010137"));
    EXPECT_TRUE(IsValidIsbn(u"400000008X"));
    EXPECT_TRUE(IsValidIsbn(u"400000008x"));
    EXPECT_TRUE(IsValidIsbn(u"9784101010137"));
    EXPECT_TRUE(IsValidIsbn(u"9791234567896"));
    EXPECT_FALSE(IsValidIsbn(u"4101010138"));
    EXPECT_FALSE(IsValidIsbn(u"9784101010138"));
    EXPECT_FALSE(IsValidIsbn(u"B00ABCDEFG"));
    // The EAN check digit fits, but only 978 and 979 are books.
    EXPECT_FALSE(IsValidIsbn(u"4901234567894"));
    EXPECT_FALSE(IsValidIsbn(u"X000000000"));
    EXPECT_EQ(ValidIsbn13(u"400000008x"), QStringLiteral("9784000000086"));
    EXPECT_EQ(ValidIsbn13(u"4101010138"), QString());
}

TEST(SearchKeyOfIsbn, KeepsA979IsbnWholeAndGivesOthersTheirIsbn10)
{
    // A 979 ISBN has no 10-digit form, so it is its own key.
    EXPECT_EQ(SearchKeyOfIsbn(QStringLiteral("9791234567896")), QStringLiteral("9791234567896"));
    EXPECT_EQ(SearchKeyOfIsbn(QStringLiteral("9784101010137")), QStringLiteral("4101010137"));
    EXPECT_EQ(SearchKeyOfIsbn(QStringLiteral("4101010137")), QStringLiteral("4101010137"));
    // Not a 979 ISBN of 13 digits: the old rule, with its error.
    EXPECT_EQ(SearchKeyOfIsbn(QStringLiteral("97912345678961")), QStringLiteral("123456789X"));
    EXPECT_THROW(SearchKeyOfIsbn(QStringLiteral("979x234567896")), ConversionError);
}
