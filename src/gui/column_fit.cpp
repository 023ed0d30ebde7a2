/*
 * Chooses the grid rows a column's width is measured on, so fitting stays cheap however many rows
 * there are.
 */
#include "gui/column_fit.h"

#include <algorithm>

std::vector<int> RowsToMeasure(int firstVisible, int lastVisible, int rowCount)
{
    std::vector<int> rows;
    const auto addRange = [&](int first, int last) {
        for (int row = std::max(first, 1); row <= std::min(last, rowCount - 1); ++row)
            rows.push_back(row);
    };
    addRange(firstVisible, lastVisible);
    addRange(1, kFitHeadRows);
    const int rest = rowCount - 1 - kFitHeadRows;
    if (rest > 0) {
        // With 50,201 rows, rest is 50,000 and step is 250, giving rows 201, 451, and so on. With
        // fewer than 200 remaining rows, step is 1 and every row is taken.
        const double step = std::max(1.0, double(rest) / kFitSpreadRows);
        for (double row = kFitHeadRows + 1; row < rowCount; row += step)
            rows.push_back(int(row));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
