#pragma once

#include <vector>

// How many rows a column is measured on when it is fitted to what it shows,
// besides the visible ones: the first rows, which the reader sees first, and
// rows spread evenly over the rest. A list of 50,000 books costs no more.
inline constexpr int kFitHeadRows = 200;
inline constexpr int kFitSpreadRows = 200;

// The grid rows to measure: every row from firstVisible to lastVisible, the
// first kFitHeadRows and kFitSpreadRows spread over the rest, ascending and
// without repeats. Row 0 (the captions) and rows from rowCount on are never
// among them.
std::vector<int> RowsToMeasure(int firstVisible, int lastVisible, int rowCount);
