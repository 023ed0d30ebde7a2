#pragma once

#include "cache/lookup_cache.h"
#include "config/book_data_source.h"

#include <QString>

#include <optional>

class TAppConfig;

// How a library is known in the lookup cache, as the settings ask it now:
// through Calil, or through its catalogue at its address.
TLookupCache::TLibraryKey LibraryCacheKey(const TAppConfig& config, const QString& libraryName);

// How a book-data source is known there; nothing for none.
std::optional<TLookupCache::TSourceKey> BookSourceCacheKey(const TAppConfig& config, TBookDataSource source);
