#pragma once

#include "results/book_data.h"

#include <string_view>

// The orders of the results table's sorts by the book columns (the summary
// column's is CompareByAvailability). Each returns true when x must stand
// before y and is a strict weak ordering, so std::stable_sort keeps records
// that compare equal in their previous order.

// Highest list price first; a missing or unreadable amount counts as -1.
bool CompareByAmount(const TBookData& x, const TBookData& y);
// Latest date first, by ordinal comparison of the untrimmed text, so the
// answered-but-undated " " sorts above the never-answered "".
bool CompareByPublicationDate(const TBookData& x, const TBookData& y);
// Rank 1 first; a missing or unreadable rank counts as 0 and so comes first.
bool CompareBySalesRank(const TBookData& x, const TBookData& y);

// The values the comparators compare: the trimmed text as a signed 32-bit
// integer, or the value standing in for a missing one.
qint32 AmountSortValue(const TBookData& book);
qint32 SalesRankSortValue(const TBookData& book);

// Both values of a record, for a table that keeps them.
struct TBookSortValues
{
    qint32 Amount = -1;
    qint32 SalesRank = 0;
};
TBookSortValues SortValuesOf(const TBookData& book);

// The publication date as a sort key taken out once per record: its first
// eight code units packed so that the keys compare as the texts do, and the
// text itself for the records those leave tied. Valid while the record's
// date stays as it is.
struct TDateSortKey
{
    quint64 Head[2] = {};
    std::u16string_view Text;

    // Ordinal order of the texts, code unit by code unit as unsigned numbers.
    friend bool operator<(const TDateSortKey& x, const TDateSortKey& y)
    {
        if (x.Head[0] != y.Head[0])
            return x.Head[0] < y.Head[0];
        if (x.Head[1] != y.Head[1])
            return x.Head[1] < y.Head[1];
        return x.Text < y.Text;
    }
};
TDateSortKey DateSortKeyOf(const TBookData& book);
