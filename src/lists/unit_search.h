#pragma once

#include "lists/scan_folding.h"

#include <QtGlobal>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding the few UTF-16 units that matter in a long text, many at a time
// where the processor can: a list of thousands of books is mostly text that
// names none.
namespace UnitSearch {

inline bool IsScanStart(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19) || c == u'B';
}

// Whether a number shorter than nine digits may go on at `at`, as read (see
// FoldedCharacter): a digit, or a separator before a digit or a check
// character X. An X right after it may end an ISBN-10 only after nine
// digits; "2x" and "1 件" end where they stand.
inline bool MayGoOnNumber(const char16_t* text, qsizetype at, qsizetype end)
{
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const char16_t folded = FoldedCharacter(text[at]);
    if (isDigit(folded))
        return true;
    if ((folded != u'-' && folded != u' ') || at + 1 >= end)
        return false;
    const char16_t next = FoldedCharacter(text[at + 1]);
    return isDigit(next) || next == u'X' || next == u'x';
}

#if defined(__SSE2__)
// Units from `low` to `low + count - 1`, as a mask of 0xFFFF lanes.
inline __m128i InRange(__m128i units, char16_t low, int count)
{
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i offset = _mm_xor_si128(_mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(low))), bias);
    return _mm_cmplt_epi16(offset, _mm_set1_epi16(static_cast<short>(0x8000 + count)));
}

// Whether sixteen units hold a run of nine digits or more (bit n stands for
// unit n): runs of 2, 4, 8, then 9.
inline bool HasNineDigits(int digits)
{
    int run = digits & (digits >> 1);
    run &= run >> 2;
    run &= run >> 4;
    run &= run >> 1;
    return run != 0;
}

// Sixteen units packed into bytes: a unit of 100 to 7FFF becomes FF, one
// from 8000 on 00.
inline __m128i PackedBytes(const char16_t* at)
{
    return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)));
}

inline __m128i ByteIs(__m128i bytes, char value) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value)); }

inline __m128i AsciiDigitBytes(__m128i bytes)
{
    return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), _mm_set1_epi8(9)),
                          _mm_setzero_si128());
}
#endif

// The index of the first unit from `from` on that may start an ISBN or a
// bookseller's code: a digit (also full-width) or B; `end` when none.
// Numbers shorter than nine digits that end in something that does not
// carry a number on may be passed over.
inline qsizetype NextScanStart(const char16_t* text, qsizetype from, qsizetype end)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= end; i += 16) {
        const __m128i bytes = PackedBytes(text + i);
        const __m128i digitBytes = AsciiDigitBytes(bytes);
        const __m128i wideBytes = _mm_or_si128(ByteIs(bytes, char(0xFF)), ByteIs(bytes, 0));
        // Most blocks of a page are markup or words without a number.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digitBytes, ByteIs(bytes, 'B')), wideBytes)) == 0)
            continue;
        const int digits = _mm_movemask_epi8(digitBytes);
        const int bees = _mm_movemask_epi8(ByteIs(bytes, 'B'));
        int wideDigits = 0;
        if (_mm_movemask_epi8(wideBytes) != 0) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
            wideDigits = _mm_movemask_epi8(_mm_packs_epi16(InRange(low, 0xFF10, 10), InRange(high, 0xFF10, 10)));
        }
        if (bees == 0 && wideDigits == 0 && (digits & 0x8000) == 0 && !HasNineDigits(digits)) {
            bool quiet = true;
            for (int after = (digits & ~(digits >> 1)) << 1; after != 0 && quiet; after &= after - 1)
                quiet = !MayGoOnNumber(text, i + std::countr_zero(static_cast<unsigned>(after)), end);
            if (quiet)
                continue;
        }
        const int starts = digits | bees | wideDigits;
        if (starts != 0)
            return i + std::countr_zero(static_cast<unsigned>(starts));
    }
#endif
    while (i < end && !IsScanStart(text[i]))
        ++i;
    return i;
}

#if defined(__SSE2__)
// Which of sixteen units are one of three ASCII characters, bit n for unit n.
inline unsigned ThreeMask(const char16_t* at, char a, char b, char c)
{
    const __m128i bytes = PackedBytes(at);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ByteIs(bytes, a), ByteIs(bytes, b)), ByteIs(bytes, c))));
}
#endif

// The index of the first of three ASCII characters from `from` on; `end`
// when none.
inline qsizetype NextOfThree(const char16_t* text, qsizetype from, qsizetype end, char a, char b, char c)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= end; i += 16) {
        const unsigned hits = ThreeMask(text + i, a, b, c);
        if (hits != 0)
            return i + std::countr_zero(hits);
    }
#endif
    while (i < end && text[i] != char16_t(a) && text[i] != char16_t(b) && text[i] != char16_t(c))
        ++i;
    return i;
}

// The index of the first comma or line end from `from` on; `end` when none.
inline qsizetype NextFieldEnd(const char16_t* text, qsizetype from, qsizetype end)
{
    return NextOfThree(text, from, end, ',', '\n', '\r');
}

// The index of the first double quote or line end from `from` on; `end`
// when none.
inline qsizetype NextQuoteOrLineEnd(const char16_t* text, qsizetype from, qsizetype end)
{
    return NextOfThree(text, from, end, '"', '\n', '\r');
}

} // namespace UnitSearch
