#pragma once

#include <QStringList>

#include <random>

class TResultsTable;

// Fills the table with a reader's list as the benchmarks of the results and
// the window have it: these ISBNs; titles and authors from a small stock of
// words; per library mostly not held, a lending status now and then, a
// failure rarely.
void FillAnsweredRows(TResultsTable& table, const QStringList& isbns, const QStringList& libraries,
                      std::mt19937& random);
