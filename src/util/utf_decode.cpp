#include "util/utf_decode.h"

#include "util/ascii_run.h"
#include "util/encoding_judge.h"

#include <QtEndian>

#include <array>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

constexpr bool InRange(quint8 b, quint8 low, quint8 high) { return b >= low && b <= high; }
bool IsContinuation(quint32 b) { return (b & 0xC0) == 0x80; }

// What a byte at the start of a character begins: how long the sequence
// is (0: nothing) and the bytes its second byte may take, narrower after
// E0, ED, F0 and F4, which would otherwise begin overlong forms, surrogates
// or code points beyond Unicode.
struct Lead
{
    quint8 length = 0;
    quint8 low = 0x80;
    quint8 high = 0xBF;
};

constexpr std::array<Lead, 256> kLeads = [] {
    std::array<Lead, 256> leads{};
    for (int b = 0; b <= 0xFF; ++b) {
        const auto byte = static_cast<quint8>(b);
        leads[b].length = byte < 0x80                 ? 1
                          : InRange(byte, 0xC2, 0xDF) ? 2
                          : InRange(byte, 0xE0, 0xEF) ? 3
                          : InRange(byte, 0xF0, 0xF4) ? 4
                                                      : 0;
    }
    leads[0xE0].low = 0xA0;
    leads[0xED].high = 0x9F;
    leads[0xF0].low = 0x90;
    leads[0xF4].high = 0x8F;
    return leads;
}();

// The length of the longest start of a well-formed sequence at `at` (at
// least 1): one replacement character stands for all of it.
qsizetype BadLength(const quint8* at, qsizetype left)
{
    const Lead lead = kLeads[at[0]];
    qsizetype length = 1;
    while (length < lead.length && length < left) {
        const quint8 b = at[length];
        if (length == 1 ? !InRange(b, lead.low, lead.high) : !IsContinuation(b))
            break;
        ++length;
    }
    return length;
}

// Whether a character of three bytes decoded without a look at its second
// byte's range is one: not overlong (below U+0800) and not a surrogate. Their
// top five bits, all that tells, are 0 and 11011 then.
bool IsThreeByteCharacter(quint32 unit)
{
    return ((0x08000001u >> (unit >> 11)) & 1u) == 0;
}

// Decodes the characters of three bytes from `from` on while they come one
// after another, the common case of Japanese text, without the general
// path's look-ups; returns where the run ends. One that would come out
// overlong or as a surrogate ends the run too, for the general path to
// replace. Reads eight bytes for two characters, then four for one, so
// stops before the last few bytes up to `end`.
qsizetype DecodeThreeByteRun(const quint8* in, qsizetype from, qsizetype end, char16_t*& out)
{
    qsizetype i = from;
    while (i + 8 <= end) {
        const quint64 word = qFromLittleEndian<quint64>(in + i);
        if ((word & 0xC0C0F0C0C0F0ull) != 0x8080E08080E0ull)
            break;
        const auto first =
            static_cast<quint32>(((word & 0x0Fu) << 12) | ((word >> 2) & 0xFC0u) | ((word >> 16) & 0x3Fu));
        const auto second =
            static_cast<quint32>(((word >> 12) & 0xF000u) | ((word >> 26) & 0xFC0u) | ((word >> 40) & 0x3Fu));
        if (!IsThreeByteCharacter(first) || !IsThreeByteCharacter(second))
            break;
        out[0] = static_cast<char16_t>(first);
        out[1] = static_cast<char16_t>(second);
        out += 2;
        i += 6;
    }
    while (i + 4 <= end) {
        const quint32 word = qFromLittleEndian<quint32>(in + i);
        const quint32 unit = ((word & 0x0Fu) << 12) | ((word & 0x3F00u) >> 2) | ((word >> 16) & 0x3Fu);
        if ((word & 0xC0C0F0u) != 0x8080E0u || !IsThreeByteCharacter(unit))
            break;
        *out++ = static_cast<char16_t>(unit);
        i += 3;
    }
    return i;
}

// Decodes from `i` up to `end`, and returns `end`. When `judging`, stops at
// the first sequence that is not a character and returns where it starts.
// Every character decoded is one the detector's UTF-8 rule reads alike (its
// leads and continuation bytes take in all of them), so up to there that
// rule passes.
template <bool judging>
qsizetype DecodeUtf8Range(const quint8* in, qsizetype i, qsizetype end, char16_t*& out)
{
    while (i < end) {
        const quint8 lead = in[i];
        if (lead < 0x80) {
            i = AsciiRun::Widen(in, i, end, out);
            continue;
        }
        if (lead >= 0xE0) {
            const qsizetype runEnd = DecodeThreeByteRun(in, i, end, out);
            if (runEnd != i) {
                i = runEnd;
                continue;
            }
        }
        const qsizetype left = end - i;
        const Lead info = kLeads[lead];
        const quint32 second = left >= 2 ? in[i + 1] : 0;
        const quint32 third = left >= 3 ? in[i + 2] : 0;
        const bool secondFits = second >= info.low && second <= info.high;
        if (info.length == 3 && secondFits && IsContinuation(third)) {
            *out++ = static_cast<char16_t>(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu));
            i += 3;
        } else if (info.length == 2 && secondFits) {
            *out++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | (second & 0x3Fu));
            i += 2;
        } else if (info.length == 4 && left >= 4 && secondFits && IsContinuation(third) && IsContinuation(in[i + 3])) {
            const char32_t c = ((lead & 0x07u) << 18) | ((second & 0x3Fu) << 12) | ((third & 0x3Fu) << 6)
                               | (in[i + 3] & 0x3Fu);
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            i += 4;
        } else {
            if constexpr (judging)
                return i;
            *out++ = kReplacement;
            i += BadLength(in + i, left);
        }
    }
    return i;
}

// The text of what was decoded into `text` up to `out`.
QString Finish(QString& text, const char16_t* out, QByteArrayView bytes)
{
    text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
    // Where the text came through cleanly and no U+FFFD was read, the
    // decoder before this one used Qt's, which drops a leading mark. Every
    // replacement is a U+FFFD in the text, so the text tells both.
    if (bytes.startsWith("\xEF\xBB\xBF") && !text.contains(QChar(kReplacement)))
        text.remove(0, 1);
    return text;
}

} // namespace

QString DecodeUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    // No sequence gives more UTF-16 code units than it has bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    DecodeUtf8Range<false>(reinterpret_cast<const quint8*>(bytes.data()), 0, bytes.size(), out);
    return Finish(text, out, bytes);
}

JudgedText DecodeUtf8Judged(QByteArrayView bytes, qsizetype judged)
{
    const auto* in = reinterpret_cast<const quint8*>(bytes.data());
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const qsizetype kept = DecodeUtf8Range<true>(in, 0, judged, out);
    if (!EncodingJudge::ReadUtf8(bytes.first(judged), kept).passed)
        return {};
    DecodeUtf8Range<false>(in, kept, bytes.size(), out);
    return {Finish(text, out, bytes), true};
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<quint16>(bytes.data(), text.size(), text.data());
    else
        qFromLittleEndian<quint16>(bytes.data(), text.size(), text.data());
    return text;
}

QString DecodeUtf32(QByteArrayView bytes, bool bigEndian)
{
    QString text;
    text.reserve(bytes.size() / 4);
    const auto* b = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        const char32_t c = bigEndian ? qFromBigEndian<quint32>(b + i) : qFromLittleEndian<quint32>(b + i);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            text.append(QChar(kReplacement));
        else
            text.append(QChar::fromUcs4(c));
    }
    return text;
}
