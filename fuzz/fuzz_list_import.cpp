// Reading lists of arbitrary bytes, and of arbitrary UTF-16 text: nothing
// may crash, hang or read outside the input, and what comes out is always
// a list of distinct, valid ISBN-13s.
#include "books/isbn.h"
#include "lists/reading_list_import.h"
#include "util/error.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Check(const TImportedList& list)
{
    Require(!list.isbns.isEmpty() && list.duplicates >= 0 && list.withoutIsbn >= 0);
    QSet<QString> seen;
    for (const QString& isbn : list.isbns) {
        Require(isbn.size() == 13 && IsValidIsbn(isbn));
        Require(!seen.contains(isbn));
        seen.insert(isbn);
    }
}

template <typename Import>
void Run(Import import)
{
    try {
        Check(import());
    } catch (const QuillmoorError&) {
        // A refusal is an answer: too large, no text, no ISBN.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Run([&] { return ImportReadingList(bytes, QStringLiteral("fuzz")); });
    // The same bytes as UTF-16 units, as the clipboard hands text over:
    // every unit value reaches the scanner, unpaired surrogates included.
    const QString units(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    Run([&] { return ImportReadingListText(units, QStringLiteral("fuzz")); });
    return 0;
}
