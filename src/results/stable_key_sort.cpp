#include "results/stable_key_sort.h"

#include <array>
#include <utility>

void StableSortByKey(std::vector<TKeyedSlot>& items)
{
    if (items.size() < 2)
        return;
    // How often each value of each byte occurs, all four counted at once.
    constexpr int kBytes = 4;
    std::array<std::array<size_t, 256>, kBytes> starts{};
    for (const TKeyedSlot& item : items) {
        for (int byte = 0; byte < kBytes; ++byte)
            ++starts[size_t(byte)][(item.Key >> (8 * byte)) & 0xFF];
    }
    std::vector<TKeyedSlot> sorted;
    for (int byte = 0; byte < kBytes; ++byte) {
        std::array<size_t, 256>& byteStarts = starts[size_t(byte)];
        const int shift = 8 * byte;
        // A byte every key shares changes no order.
        if (byteStarts[(items.front().Key >> shift) & 0xFF] == items.size())
            continue;
        size_t start = 0;
        for (size_t& count : byteStarts)
            start += std::exchange(count, start);
        sorted.resize(items.size());
        // Front to back, so that equal bytes keep the order of the pass before.
        for (const TKeyedSlot& item : items)
            sorted[byteStarts[(item.Key >> shift) & 0xFF]++] = item;
        items.swap(sorted);
    }
}
