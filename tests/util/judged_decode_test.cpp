// The decoders that finish the detector's test on their way through a page:
// the test's own verdict on the judged bytes, wherever they end, and the
// plain decoder's text.
#include "util/code_page.h"
#include "util/encode_detect.h"
#include "util/multi_byte_decode.h"
#include "util/utf_decode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Judged = std::function<std::optional<JudgedText>(QByteArrayView, qsizetype)>;
using Test = bool (*)(QByteArrayView, int&, EncodeDetect::TIgnoreEncodes);

// Judges every start of the page, which fails the test at its last byte.
void ExpectVerdictOfTestAndTextOfDecoder(const QByteArray& page, const Judged& judged, Test test, const QString& text)
{
    for (qsizetype size = 0; size <= page.size(); ++size) {
        const std::optional<JudgedText> judgedText = judged(page, size);
        ASSERT_TRUE(judgedText) << size;
        int score = 0;
        ASSERT_EQ(judgedText->passed, test(QByteArrayView(page).first(size), score, {})) << size;
        if (judgedText->passed) {
            ASSERT_EQ(judgedText->text, text) << size;
        }
    }
    EXPECT_TRUE(judged(page, page.size() - 1)->passed);
    EXPECT_FALSE(judged(page, page.size())->passed);
}

TEST(JudgedDecode, ShiftJis)
{
    // A kana of one byte, a pair the table lacks, a lead before a byte no
    // pair ends with.
    const QByteArray page = "<p>" + EncodeCodePage(QStringLiteral("図書館"), kCodePageShiftJis) + "\xB6\x85\x40"
                            + EncodeCodePage(QStringLiteral("蔵書"), kCodePageShiftJis) + "a\x82\x20";
    ExpectVerdictOfTestAndTextOfDecoder(page, &DecodeShiftJisJudged, &EncodeDetect::IsSJIS,
                                        DecodeShiftJis(page));
}

TEST(JudgedDecode, EucJp)
{
    // A kana, a character of three bytes, a pair the table lacks, then a
    // kana lead before a byte it never takes.
    const QByteArray page = "<p>" + EncodeCodePage(QStringLiteral("図書館"), kCodePageEucJp)
                            + "\x8E\xB6\x8F\xB0\xA1\xA9\xA1" + EncodeCodePage(QStringLiteral("蔵書"), kCodePageEucJp)
                            + "\x8E\xE0";
    const auto judged = [](QByteArrayView bytes, qsizetype size) {
        return DecodeEucJpJudged(bytes, size, JisX0208Reading::Cp932);
    };
    ExpectVerdictOfTestAndTextOfDecoder(page, judged, &EncodeDetect::IsEUC,
                                        DecodeEucJp(page, JisX0208Reading::Cp932));
}

TEST(JudgedDecode, Utf8)
{
    // An overlong form the test takes and the decoder replaces, a character
    // of four bytes, then a byte that starts nothing.
    const QByteArray page = "<p>" + QStringLiteral("図書館").toUtf8() + "\xC0\xAF"
                            + QStringLiteral("\U0001F4DA本").toUtf8() + "\xF8";
    const auto judged = [](QByteArrayView bytes, qsizetype size) {
        return std::optional<JudgedText>(DecodeUtf8Judged(bytes, size));
    };
    ExpectVerdictOfTestAndTextOfDecoder(page, judged, &EncodeDetect::IsUTF8, DecodeUtf8(page));
}

} // namespace
