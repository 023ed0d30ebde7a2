/*
 * Table-driven tests of three text normalizers the book sources rely on. PriceDigits reduces a
 * price text to its yen digits. NormalizePublicationDate turns a date text into year, year-month
 * or year-month-day joined by hyphens. TitleWithVolume appends a volume to a title. Each case
 * pairs an input with its expected output, and a failure prints the input that caused it.
 */
#include "bookdata/price_text.h"
#include "bookdata/publication_date.h"
#include "bookdata/title_with_volume.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

TEST(PriceDigits, KeepsTheYenAmountOfEveryFormTheSourcesWrite)
{
    // Full-width digits and commas are read, a leading zero goes, and a number marked as yen wins
    // over an earlier count. A ten-digit amount is rejected.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"432", u"432"},
        {u"3200円", u"3200"},
        {u"3,200円", u"3200"},
        {u"3200円+税", u"3200"},
        {u"３，２００円", u"3200"},
        {u"￥3,200", u"3200"},
        {u"定価 1,000円", u"1000"},
        // The number that is marked as yen, not the first one.
        {u"2冊セット 5000円", u"5000"},
        {u"0432", u"432"},
        // No number, no yen amount, or nothing that could be a price.
        {u"", u""},
        {u"非売品", u""},
        {u"価格不明", u""},
        {u"$12.95", u""},
        {u"1,", u"1"},
        {u"1234567890円", u""},
    };
    // The streamed input names the failing case, since the loop would otherwise hide which one it
    // was.
    for (const auto& [text, digits] : cases)
        EXPECT_EQ(PriceDigits(QString::fromUtf16(text)), QString::fromUtf16(digits)) << QString::fromUtf16(text).toStdString();
}

TEST(PublicationDate, TakesTheBooksellersFormFromEveryFormTheSourcesWrite)
{
    // Compact forms split by length (8 digits to a full date, 6 to a month). Dots, slashes and 年月日
    // are read as separators, and brackets, a leading c and a trailing hyphen are ignored.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"19520218", u"1952-02-18"},
        {u"195202", u"1952-02"},
        {u"1989-05", u"1989-05"},
        {u"1989-05-16", u"1989-05-16"},
        {u"2012", u"2012"},
        {u"1989.5", u"1989-05"},
        {u"2018.7.3", u"2018-07-03"},
        {u"2018/07/01", u"2018-07-01"},
        {u"2018年7月3日", u"2018-07-03"},
        {u"[2018]", u"2018"},
        {u"c2010", u"2010"},
        {u"2018.7-", u"2018-07"},
        // A month or day out of range is left out.
        {u"2018.13", u"2018"},
        {u"20181240", u"2018-12"},
        // No four-digit year.
        {u"", u""},
        {u"平成30", u""},
        {u"不明", u""},
        {u"201", u""},
    };
    // In 20181240, month 12 is kept but day 40 is dropped, so only the out-of-range part goes.
    for (const auto& [text, date] : cases)
        EXPECT_EQ(NormalizePublicationDate(QString::fromUtf16(text)), QString::fromUtf16(date))
            << QString::fromUtf16(text).toStdString();
}

TEST(TitleWithVolume, AddsTheVolumeAsAWordUnlessTheTitleEndsWithIt)
{
    // The volume is added after a space unless the title already ends with it as a separate word.
    // 日本史B ends in B with no break before it, so B is still added. An empty title stays empty.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"天地明察", u"下", u"天地明察 下"},
        {u"地のはてから. 上", u"上", u"地のはてから. 上"},
        {u"天地明察 下", u"下", u"天地明察 下"},
        {u"日本史B", u"B", u"日本史B B"},
        {u"坊っちゃん", u"", u"坊っちゃん"},
        {u"", u"上", u""},
    };
    for (const auto& [title, volume, joined] : cases)
        EXPECT_EQ(TitleWithVolume(QString::fromUtf16(title), QString::fromUtf16(volume)), QString::fromUtf16(joined))
            << QString::fromUtf16(title).toStdString();
}
