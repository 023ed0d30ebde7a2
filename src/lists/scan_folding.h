#pragma once

#include <QtGlobal>

// Characters as the ISBN reader reads them: full-width ASCII (０-９, ＩＳＢＮ,
// －, ／, ...) as ASCII, every dash and the long vowel mark ー as "-", the
// ideographic space as " "; everything else as it is.
inline char16_t FoldedCharacter(char16_t c)
{
    if (c < 0x2010)
        return c;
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

