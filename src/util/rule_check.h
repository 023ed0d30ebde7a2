#pragma once

#include "util/sequence_reader.h"

// Whether a detector's rule reads a decoder's character of `length` bytes
// at `at` as one well-formed character of the same length. When it does for
// every character from a character start on, the rule and the decoder stay
// in step, and the rule's verdict on those bytes is a pass.
namespace EncodingJudge {

template <typename Rule>
bool Accepts(const quint8* at, qsizetype length)
{
    if (Rule::kFollow[at[0]] != length - 1)
        return false;
    for (qsizetype k = 1; k < length; ++k) {
        if (!Rule::Allowed(at[0], at[k]))
            return false;
    }
    return true;
}

} // namespace EncodingJudge
