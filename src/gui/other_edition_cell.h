#pragma once

#include <QString>
#include <QStringList>

struct TBookEditions;
struct TEditionAnswer;

// A library cell where another edition does better than the book keeps the
// book's own answer and shows the edition beside it, so that the reader sees
// both what was asked and what can be had: 「貸出中 / 他の版 貸出可」.
QString CellTextWithEdition(const QString& own, const TEditionAnswer& better);

// How the cell's tooltip and "open" name that edition: its label (see
// EditionLabel), its ISBN alone when its record is not at hand.
QString EditionLabelOf(const TEditionAnswer& better, const TBookEditions* editions);

// The tooltip's lines on that edition: which one it is and what the library
// has of it (「他の版 新潮文庫 2012 ISBN 9784101010014: 貸出可」), then its
// buildings where the library told them.
QStringList EditionTipLines(const TEditionAnswer& better, const TBookEditions* editions);
