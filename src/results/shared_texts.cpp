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

std::optional<quint32> SharedTexts::Keep(QStringView text)
{
    // A row's answers name the same few libraries, statuses and addresses
    // over and over: those are found here, tens of thousands of times.
    constexpr size_t kRecent = 16;
    thread_local std::array<std::pair<QStringView, quint32>, kRecent> recent{};
    thread_local size_t nextRecent = 0;
    for (const auto& [kept, number] : recent) {
        if (kept.size() == text.size() && kept == text)
            return number;
    }

    TStock& stock = Stock();
    const std::lock_guard lock(stock.mutex);
    const QString key = text.toString();
    auto found = stock.numbers.constFind(key);
    if (found == stock.numbers.cend()) {
        if (stock.count == kCapacity)
            return std::nullopt;
        const quint32 number = stock.count++;
        std::unique_ptr<QString[]>& chunk = stock.chunks[number / kChunkSize];
        if (!chunk)
            chunk = std::make_unique<QString[]>(kChunkSize);
        chunk[number % kChunkSize] = key;
        found = stock.numbers.insert(key, number);
    }
    // A view of the kept text: it stays as long as the program.
    recent[nextRecent] = {At(*found), *found};
    nextRecent = (nextRecent + 1) % kRecent;
    return *found;
}

const QString& SharedTexts::At(quint32 number)
{
    return Stock().chunks[number / kChunkSize][number % kChunkSize];
}
