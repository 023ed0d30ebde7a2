#pragma once

#include <QString>

// Time goes by for the lookup cache of a cache folder: every library answer
// it remembers was fetched `seconds` earlier. False when the file could not
// be changed.
bool AgeRememberedHoldings(const QString& cacheFolder, qint64 seconds);
