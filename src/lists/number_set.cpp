/*
 * Keeps the set in a power-of-two table where 0 marks an empty slot, so the numbers must be
 * nonzero. Insert probes linearly from a hashed slot; past three quarters full, Grow doubles the
 * table and puts every number back.
 */
#include "lists/number_set.h"

std::size_t TNumberSet::SlotOf(quint32 number, std::size_t mask)
{
    // Fibonacci hashing spreads the close numbers of one publisher.
    return std::size_t((quint64(number) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool TNumberSet::Insert(quint32 number)
{
    const std::size_t mask = slots_.size() - 1;
    // The probe always ends, because growing keeps at least a quarter of the slots empty.
    for (std::size_t slot = SlotOf(number, mask);; slot = (slot + 1) & mask) {
        if (slots_[slot] == number)
            return false;
        if (slots_[slot] == 0) {
            slots_[slot] = number;
            // At most three quarters full: probes stay short.
            if (++count_ * 4 > slots_.size() * 3)
                Grow();
            return true;
        }
    }
}

void TNumberSet::Grow()
{
    std::vector<quint32> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const quint32 number : old) {
        if (number == 0)
            continue;
        std::size_t slot = SlotOf(number, mask);
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = number;
    }
}
