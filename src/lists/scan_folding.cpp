/*
 * Produces the text the ISBN reader scans. Each %XX escape of a printable ASCII character becomes
 * that character. Full-width ASCII becomes ASCII, dashes and ー become '-', and the ideographic
 * space becomes ' '. The output is never longer than the input, so it is written into a buffer of
 * the input's size and cut to what was written.
 */
#include "lists/scan_folding.h"

namespace {

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The printable ASCII character a %XX escape at `at` stands for, or 0.
char16_t EscapedCharacter(const char16_t* text, qsizetype at, qsizetype size)
{
    // Both hex digits must lie before `size`: with size 10, a '%' at 8 has only one digit after
    // it.
    if (at + 2 >= size)
        return 0;
    const int high = HexValue(text[at + 1]);
    const int low = HexValue(text[at + 2]);
    if (high < 0 || low < 0)
        return 0;
    const int value = high * 16 + low;
    // %41 gives 'A' (4 × 16 + 1 = 65); %0A or %E3 fall outside the printable range and stay as
    // written.
    return value >= 0x20 && value <= 0x7E ? char16_t(value) : char16_t(0);
}

char16_t FoldedCharacter(char16_t c)
{
    // Full-width ！ to ～ (FF01 to FF5E) lie 0xFEE0 above ASCII ! to ~, so ０ (FF10) becomes '0'
    // (0x30).
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0);
    switch (c) {
    case 0x30FC: // ー
    case 0xFF70: // ｰ
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return u'-';
    case 0x3000:
        return u' ';
    default:
        return c;
    }
}

} // namespace

QString FoldForScanning(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    const qsizetype size = text.size();
    qsizetype written = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        // Most of a page is ASCII that stays as it is.
        if (c < 0x80 && c != u'%') {
            out[written++] = c;
            continue;
        }
        if (c == u'%') {
            const char16_t escaped = EscapedCharacter(in, i, size);
            if (escaped != 0) {
                out[written++] = escaped;
                // Steps over the two hex digits already used; a '%' without a valid escape falls
                // through and stays '%'.
                i += 2;
                continue;
            }
        }
        out[written++] = FoldedCharacter(c);
    }
    folded.truncate(written);
    return folded;
}
