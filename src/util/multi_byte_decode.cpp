#include "util/multi_byte_decode.h"

#include "util/ascii_run.h"
#include "util/encoding_judge.h"
#include "util/multi_byte_table.h"
#include "util/rule_check.h"

#include <algorithm>
#include <type_traits>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool InRange(quint8 b, quint8 low, quint8 high) { return b >= low && b <= high; }

// How many bytes an undecodable sequence at `at` spans; one replacement
// character stands for all of them. A well-formed pair that the table does
// not hold is one character, as Windows counts it.
qsizetype BadShiftJisLength(const quint8* at, qsizetype left)
{
    const auto lead = [](quint8 b) { return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC); };
    const auto trail = [](quint8 b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC); };
    return left >= 2 && lead(at[0]) && trail(at[1]) ? 2 : 1;
}

qsizetype BadEucJpLength(const quint8* at, qsizetype left)
{
    const auto high = [](quint8 b) { return InRange(b, 0xA1, 0xFE); };
    if (at[0] == 0x8F && left >= 3 && high(at[1]) && high(at[2]))
        return 3;
    if (left >= 2 && (high(at[0]) || at[0] == 0x8E) && high(at[1]))
        return 2;
    return 1;
}

// The character of the sequence at `at` and its length, or length 0 when
// the table holds none there.
struct Character
{
    char16_t unit;
    qsizetype length;
};

inline Character Read(const MultiByteTable& table, const quint8* at, qsizetype left)
{
    const quint8 first = at[0];
    switch (table.kind[first]) {
    case MultiByteTable::kSingle:
        return {table.single[first], 1};
    case MultiByteTable::kPairLead:
        if (left >= 2) {
            const char16_t unit = table.pairs[table.pairRow[first] + at[1]];
            if (unit != 0)
                return {unit, 2};
        }
        return {0, 0};
    case MultiByteTable::kTripleLead:
        if (left >= 3) {
            const char16_t row = table.pairs[table.tripleRows[first] + at[1]];
            const char16_t unit = table.triples[row * 256u + at[2]];
            if (unit != 0)
                return {unit, 3};
        }
        return {0, 0};
    default:
        return {0, 0};
    }
}

using BadLength = qsizetype (*)(const quint8*, qsizetype);

// Decoding without a rule to keep to.
struct NoRule
{
};

// Decodes from `i` up to `end`, and returns `end`. With a rule, stops at
// the first character that the table does not hold or that the rule would
// not read alike, and returns where it starts: up to there, the rule passes.
template <typename Rule>
qsizetype DecodeRange(const MultiByteTable& table, BadLength badLength, const quint8* in, qsizetype i, qsizetype end,
                      char16_t*& out)
{
    const char16_t* const pairs = table.pairs.data();
    const quint32* const pairRow = table.pairRow.data();
    const bool asciiIsIdentity = table.asciiIsIdentity;
    while (i < end) {
        if (in[i] < 0x80 && asciiIsIdentity) {
            i = AsciiRun::Widen(in, i, end, out);
            continue;
        }
        // Pairs first, as many as come one after another: the bulk of
        // Japanese text. A byte that leads no pair finds a row that holds
        // nothing.
        const qsizetype pairsFrom = i;
        while (i + 1 < end) {
            const char16_t unit = pairs[pairRow[in[i]] + in[i + 1]];
            if (unit == 0)
                break;
            *out++ = unit;
            i += 2;
        }
        if (i != pairsFrom)
            continue;
        const Character c = Read(table, in + i, end - i);
        if constexpr (!std::is_same_v<Rule, NoRule>) {
            if (c.length == 0 || !EncodingJudge::Accepts<Rule>(in + i, c.length))
                return i;
        }
        if (c.length != 0) {
            *out++ = c.unit;
            i += c.length;
        } else {
            *out++ = kReplacement;
            i += std::min(badLength(in + i, end - i), end - i);
        }
    }
    return i;
}

QString Decode(QByteArrayView bytes, const MultiByteTable& table, BadLength badLength)
{
    if (!table.usable || bytes.isEmpty())
        return QString();
    const auto* in = reinterpret_cast<const quint8*>(bytes.data());
    // No sequence gives more UTF-16 code units than it has bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    DecodeRange<NoRule>(table, badLength, in, 0, bytes.size(), out);
    text.truncate(out - start);
    return text;
}

// Whether the rule reads alike every character the decoder takes without
// a look at the rule: the ASCII bytes it widens and the pairs it finds in
// the table.
template <typename Rule>
bool FastPathsKeepTo(const MultiByteTable& table)
{
    for (int b = 0; b < 0x80; ++b) {
        if (table.asciiIsIdentity && Rule::kFollow[b] != 0)
            return false;
    }
    for (int lead = 0; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            const quint8 pair[2] = {static_cast<quint8>(lead), static_cast<quint8>(second)};
            if (table.pairs[table.pairRow[lead] + second] != 0 && !EncodingJudge::Accepts<Rule>(pair, 2))
                return false;
        }
    }
    return true;
}

// Decode, and the rule's verdict on the first `judged` bytes: the decoder
// keeps to the rule as far as it can, and the rule reads on from there.
template <typename Rule>
std::optional<JudgedText> DecodeJudged(QByteArrayView bytes, qsizetype judged, const MultiByteTable& table,
                                       bool fastPathsKeepTo, BadLength badLength,
                                       EncodingJudge::Verdict (*readOn)(QByteArrayView, qsizetype))
{
    if (!table.usable || !fastPathsKeepTo)
        return std::nullopt;
    const auto* in = reinterpret_cast<const quint8*>(bytes.data());
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    const qsizetype kept = DecodeRange<Rule>(table, badLength, in, 0, judged, out);
    if (!readOn(bytes.first(judged), kept).passed)
        return JudgedText{};
    DecodeRange<NoRule>(table, badLength, in, kept, bytes.size(), out);
    text.truncate(out - start);
    return JudgedText{text, true};
}

} // namespace

QString DecodeShiftJis(QByteArrayView bytes)
{
    return Decode(bytes, Cp932Table(), &BadShiftJisLength);
}

QString DecodeEucJp(QByteArrayView bytes, JisX0208Reading reading)
{
    return Decode(bytes, EucJpTable(reading), &BadEucJpLength);
}

std::optional<JudgedText> DecodeShiftJisJudged(QByteArrayView bytes, qsizetype judged)
{
    using EncodingJudge::ShiftJisRule;
    static const bool keepTo = FastPathsKeepTo<ShiftJisRule>(Cp932Table());
    return DecodeJudged<ShiftJisRule>(bytes, judged, Cp932Table(), keepTo, &BadShiftJisLength,
                                      &EncodingJudge::ReadShiftJis);
}

std::optional<JudgedText> DecodeEucJpJudged(QByteArrayView bytes, qsizetype judged, JisX0208Reading reading)
{
    using EncodingJudge::EucJpRule;
    // Each table looked at only once it is used.
    const auto keepTo = [reading] {
        if (reading == JisX0208Reading::Cp932) {
            static const bool cp932 = FastPathsKeepTo<EucJpRule>(EucJpTable(JisX0208Reading::Cp932));
            return cp932;
        }
        static const bool converter = FastPathsKeepTo<EucJpRule>(EucJpTable(JisX0208Reading::Converter));
        return converter;
    };
    return DecodeJudged<EucJpRule>(bytes, judged, EucJpTable(reading), keepTo(), &BadEucJpLength,
                                   &EncodingJudge::ReadEucJp);
}
