#pragma once

#include <QtGlobal>

#include <vector>

// A set of nonzero numbers in one flat table (open addressing, linear
// probing): a list of tens of thousands of books is told apart without an
// allocation per book.
class TNumberSet final
{
public:
    // Whether the number was new; it is in the set afterwards.
    bool Insert(quint64 number);

private:
    static std::size_t SlotOf(quint64 number, std::size_t mask);
    void Grow();

    std::vector<quint64> slots_ = std::vector<quint64>(16384, 0);
    std::size_t count_ = 0;
};
