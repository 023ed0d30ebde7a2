// Feeds arbitrary answers to NDL Search's answer readers, OpenSearch and
// SRU: each must either give facts (or none) or raise an error of the
// family, never crash, hang or run out of memory, whatever the document
// holds (entities, depth, size, records packed as text within records).
#include "bookdata/ndl_answer.h"
#include "bookdata/ndl_sru_answer.h"
#include "util/error.h"
#include "util/string_utility.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = TStringUtility::ToUnicodeDetect(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        // The ISBN of the seed with a hit, so that its item is read.
        (void)ParseNdlAnswer(text, QStringLiteral("4003101014"));
    } catch (const QuillmoorError&) {
        // A document the reader refuses: the request counts as failed.
    }
    try {
        (void)ParseNdlSruAnswer(text);
    } catch (const QuillmoorError&) {
        // Not understood: NDL is asked one ISBN a request instead.
    }
    return 0;
}
