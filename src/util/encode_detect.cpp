/*
 * Picks an encoding code for a byte buffer, or for the bytes at the start of a device. A
 * byte-order mark decides first, then a JIS escape reported by EncodingJudge::JudgeAll. After that
 * comes either a provisional contender or the one passing test whose score beats all four others.
 * The single Is tests wrap EncodingJudge's readers, honour the ignore set and add to the caller's
 * score.
 */
#include "util/encode_detect.h"

#include "util/encoding_judge.h"

#include <QIODevice>

#include <limits>

namespace EncodeDetect {
namespace {

bool StartsWith(const quint8* at, qsizetype remaining, std::initializer_list<quint8> sequence)
{
    // The length check comes first, so the loop never reads past the buffer's end.
    if (remaining < static_cast<qsizetype>(sequence.size()))
        return false;
    qsizetype i = 0;
    for (const quint8 b : sequence) {
        if (at[i++] != b)
            return false;
    }
    return true;
}

// Adds a reader's score, whatever its verdict.
bool Scored(EncodingJudge::Verdict verdict, int& score)
{
    score += verdict.score;
    return verdict.passed;
}

Judgement Judge(QByteArrayView buffer, TIgnoreEncodes ignore, bool stopAtContender)
{
    // An empty buffer is undetermined before any BOM test, since every test would pass it with
    // score 0.
    if (buffer.isEmpty())
        return {};

    switch (BOMCheck(buffer, ignore)) {
    case TBOMType::btUTF8: return {kEncodingUtf8Bom};
    case TBOMType::bt16LE: return {kEncodingUtf16LeBom};
    case TBOMType::bt16BE: return {kEncodingUtf16BeBom};
    case TBOMType::bt32LE: return {kEncodingUtf32LeBom};
    case TBOMType::bt32BE: return {kEncodingUtf32BeBom};
    case TBOMType::btNone: break;
    }
    // JudgeAll gets the same ignore set, so a switched-off JIS test never sets verdicts.jis.
    const EncodingJudge::Verdicts verdicts = EncodingJudge::JudgeAll(buffer, ignore, stopAtContender);
    if (verdicts.jis)
        return {kEncodingJis};
    switch (verdicts.contender) {
    // A contender has only been read up to where its lead became certain, so the caller still has
    // to see it pass on the rest.
    case EncodingJudge::Contender::kShiftJis: return {kEncodingSjis, true};
    case EncodingJudge::Contender::kEucJp: return {kEncodingEuc, true};
    case EncodingJudge::Contender::kUtf8: return {kEncodingUtf8, true};
    case EncodingJudge::Contender::kNone: break;
    }

    struct Candidate
    {
        int code;
        EncodingJudge::Verdict verdict;
    };
    const Candidate candidates[4] = {{kEncodingSjis, verdicts.sjis},
                                     {kEncodingEuc, verdicts.euc},
                                     {kEncodingUtf8, verdicts.utf8},
                                     {kEncodingUtf7, verdicts.utf7}};

    // A winner must have passed and outscore every other test, failed or not.
    for (const Candidate& candidate : candidates) {
        // A test that failed can never win, but its score still counts against the others.
        if (!candidate.verdict.passed)
            continue;
        bool beatsAll = true;
        for (const Candidate& other : candidates) {
            // The comparison is strict, so a tie means no winner. For example, Shift_JIS passing
            // with 10 and EUC-JP failing with 10 leaves the answer undetermined.
            if (&other != &candidate && other.verdict.score >= candidate.verdict.score)
                beatsAll = false;
        }
        if (beatsAll)
            return {candidate.code};
    }
    return {};
}

} // namespace

TBOMType BOMCheck(QByteArrayView buffer, TIgnoreEncodes ignore)
{
    if (ignore.Contains(TIgnoreEncode::ieBOM))
        return TBOMType::btNone;
    const auto* b = reinterpret_cast<const quint8*>(buffer.data());
    const qsizetype n = buffer.size();
    // UTF-32 LE must be tested before UTF-16 LE, because FF FE 00 00 also starts with FF FE.
    if (StartsWith(b, n, {0xFF, 0xFE, 0x00, 0x00}))
        return TBOMType::bt32LE;
    if (StartsWith(b, n, {0x00, 0x00, 0xFE, 0xFF}))
        return TBOMType::bt32BE;
    if (StartsWith(b, n, {0xFF, 0xFE}))
        return TBOMType::bt16LE;
    if (StartsWith(b, n, {0xFE, 0xFF}))
        return TBOMType::bt16BE;
    if (StartsWith(b, n, {0xEF, 0xBB, 0xBF}))
        return TBOMType::btUTF8;
    return TBOMType::btNone;
}

bool IsJIS(QByteArrayView buffer, TIgnoreEncodes ignore)
{
    return !ignore.Contains(TIgnoreEncode::ieJIS) && EncodingJudge::HasJisEscape(buffer);
}

bool IsSJIS(QByteArrayView buffer, int& score, TIgnoreEncodes ignore)
{
    // The ignore check short-circuits, so a switched-off test never runs its reader and leaves the
    // score alone.
    return !ignore.Contains(TIgnoreEncode::ieSJIS) && Scored(EncodingJudge::ReadShiftJis(buffer), score);
}

bool IsEUC(QByteArrayView buffer, int& score, TIgnoreEncodes ignore)
{
    return !ignore.Contains(TIgnoreEncode::ieEUC) && Scored(EncodingJudge::ReadEucJp(buffer), score);
}

bool IsUTF8(QByteArrayView buffer, int& score, TIgnoreEncodes ignore)
{
    return !ignore.Contains(TIgnoreEncode::ieUTF8) && Scored(EncodingJudge::ReadUtf8(buffer), score);
}

bool IsUTF7(QByteArrayView buffer, int& score, TIgnoreEncodes ignore)
{
    return !ignore.Contains(TIgnoreEncode::ieUTF7) && Scored(EncodingJudge::ReadUtf7(buffer), score);
}

int CheckEncoding(QByteArrayView buffer, TIgnoreEncodes ignore)
{
    // Without stopAtContender there is never a contender, so the code is final.
    return Judge(buffer, ignore, false).code;
}

Judgement JudgeEncoding(QByteArrayView buffer)
{
    // With no ignored tests and early stopping, the answer may be provisional.
    return Judge(buffer, {}, true);
}

int CheckEncoding(QIODevice& stream, qint64 maximumCount, TIgnoreEncodes ignore)
{
    const qint64 size = stream.size();
    // The device is rewound, so judging always starts at its first byte.
    if (size <= 0 || !stream.isReadable() || !stream.seek(0))
        return kEncodingUndetermined;
    // With a size of 100, a maximumCount of 0 or 500 reads 100 bytes, and 40 reads 40. The read
    // never exceeds the qint32 maximum unless a count within the size asks for more.
    const qint64 count = maximumCount > 0 && maximumCount <= size
                             ? maximumCount
                             : std::min<qint64>(size, std::numeric_limits<qint32>::max());
    const QByteArray bytes = stream.read(count);
    return CheckEncoding(QByteArrayView(bytes), ignore);
}

} // namespace EncodeDetect
