#include "results/shared_texts.h"

#include <QHash>

#include <array>
#include <memory>
#include <mutex>

namespace {

constexpr quint32 kChunkSize = 256;

// The texts in chunks allocated as they fill, so that an address once given
// out never moves and a reader needs no lock: a number reaches another
// thread only along with the record that holds it, after its text was
// stored and its chunk made.
struct TStock
{
    std::mutex mutex;
    QHash<QString, quint32> numbers;
    std::array<std::unique_ptr<QString[]>, SharedTexts::kCapacity / kChunkSize> chunks;
    quint32 count = 0;
};

TStock& Stock()
{
    static TStock stock;
    return stock;
}

} // namespace

std::optional<quint32> SharedTexts::Keep(const QString& text)
{
    TStock& stock = Stock();
    const std::lock_guard lock(stock.mutex);
    const auto found = stock.numbers.constFind(text);
    if (found != stock.numbers.cend())
        return *found;
    if (stock.count == kCapacity)
        return std::nullopt;
    const quint32 number = stock.count++;
    std::unique_ptr<QString[]>& chunk = stock.chunks[number / kChunkSize];
    if (!chunk)
        chunk = std::make_unique<QString[]>(kChunkSize);
    QString& kept = chunk[number % kChunkSize];
    kept = QString(text.constData(), text.size());
    stock.numbers.insert(kept, number);
    return number;
}

const QString& SharedTexts::At(quint32 number)
{
    return Stock().chunks[number / kChunkSize][number % kChunkSize];
}
