#pragma once

#include <QtGlobal>

#include <vector>

// A set of nonzero 32-bit numbers in one flat table (open addressing,
// linear probing): a list of tens of thousands of books is told apart
// without an allocation per book, in a table small enough to stay near the
// processor.
class TNumberSet final
{
public:
    // Whether the number was new; it is in the set afterwards.
    bool Insert(quint32 number);

private:
    static std::size_t SlotOf(quint32 number, std::size_t mask);
    void Grow();

    std::vector<quint32> slots_ = std::vector<quint32>(16384, 0);
    std::size_t count_ = 0;
};
