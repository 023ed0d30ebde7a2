#pragma once

#include "editions/edition_search.h"

#include <QString>

#include <vector>

// A book's other editions as the cache keeps them: one line an edition, its
// fields apart by tabs (ISBN-13, title, volume, edition, series, publisher,
// date). No other editions is an answer too, the empty text.
QString EditionGroupText(const std::vector<TEdition>& editions);
// Never raises: a line that is not one (the file may have been changed by
// anything) is left out.
std::vector<TEdition> EditionGroupFromText(const QString& text);
