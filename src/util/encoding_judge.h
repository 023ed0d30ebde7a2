#pragma once

#include "util/encode_detect.h"

#include <QByteArrayView>

// The tests of EncodeDetect, as readers that can stop anywhere and go on
// later, and the judge that runs them all in one pass over a buffer.
namespace EncodingJudge {

struct Verdict
{
    bool passed = false;
    int score = 0;
};

// A multi-byte test that JudgeAll left unfinished.
enum class Contender : quint8 { kNone, kShiftJis, kEucJp, kUtf8 };

struct Verdicts
{
    // When true, the other verdicts are not reached: a JIS escape decides.
    bool jis = false;
    Verdict sjis, euc, utf8, utf7;
    // Set only when asked to stop early: the one multi-byte test still
    // passing, already above every other score. Its verdict is the one so
    // far; whether it passes on the rest of the buffer is all that is left.
    Contender contender = Contender::kNone;
};

// IsJIS, IsSJIS, IsEUC, IsUTF8 and IsUTF7 of the buffer, each with its own
// score from 0, in one pass: the ASCII bytes before the first byte above 7F
// are read once for JIS escapes and UTF-7 (neither lives beyond it), and
// from there the three multi-byte readers go through the buffer together,
// a block at a time, while the block is in the first-level cache. Runs of
// ASCII bytes are skipped a word at a time. With `stopAtContender`, stops
// as soon as there is a contender.
Verdicts JudgeAll(QByteArrayView buffer, EncodeDetect::TIgnoreEncodes ignore, bool stopAtContender = false);

// The single tests, for EncodeDetect's own functions. The multi-byte ones
// can start at a later character start `from`, and score from there.
bool HasJisEscape(QByteArrayView buffer);
Verdict ReadShiftJis(QByteArrayView buffer, qsizetype from = 0);
Verdict ReadEucJp(QByteArrayView buffer, qsizetype from = 0);
Verdict ReadUtf8(QByteArrayView buffer, qsizetype from = 0);
Verdict ReadUtf7(QByteArrayView buffer);

} // namespace EncodingJudge
