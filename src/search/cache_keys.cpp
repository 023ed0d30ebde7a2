/*
 * Builds the keys the lookup cache files answers under from the endpoints the settings give now,
 * so each key carries the address that was actually asked alongside the name of the library or
 * source.
 */
#include "search/cache_keys.h"

#include "config/app_config.h"
#include "config/endpoints.h"

TLookupCache::TLibraryKey LibraryCacheKey(const TAppConfig& config, const QString& libraryName)
{
    const TEndpoints& endpoints = config.GetEndpoints();
    // A library asked through Calil is keyed by Calil's address and route, not by its own
    // catalogue's address.
    if (config.IsAskedThroughCalil(libraryName))
        return {libraryName, Freshness::TVia::Calil, endpoints.CalilBaseUrl()};
    return {libraryName, Freshness::TVia::Catalogue, endpoints.BaseUrl(libraryName)};
}

std::optional<TLookupCache::TSourceKey> BookSourceCacheKey(const TAppConfig& config, TBookDataSource source)
{
    const TEndpoints& endpoints = config.GetEndpoints();
    switch (source) {
    case TBookDataSource::Amazon: return TLookupCache::TSourceKey{QStringLiteral("Amazon"), endpoints.AmazonHost()};
    case TBookDataSource::OpenBd: return TLookupCache::TSourceKey{QStringLiteral("openBD"), endpoints.OpenBdBaseUrl()};
    // None, and any value the switch does not name, leaves the switch and gets no key.
    case TBookDataSource::None: break;
    }
    return std::nullopt;
}
