#pragma once

#include <QtGlobal>

#include <vector>

// A record's place in storage with the number it sorts by.
struct TKeyedSlot
{
    quint32 Key = 0;
    quint32 Slot = 0;
};

// Orders the items by key, smaller first, keeping items of equal keys in
// their order. A counting sort a byte of the key at a time: a sort of tens
// of thousands of rows is then a few passes over them, and a byte all keys
// share costs one count.
void StableSortByKey(std::vector<TKeyedSlot>& items);

// Keys that order signed numbers as the numbers do, or the other way round.
constexpr quint32 AscendingKey(qint32 value) { return quint32(value) ^ 0x8000'0000u; }
constexpr quint32 DescendingKey(qint32 value) { return ~AscendingKey(value); }
