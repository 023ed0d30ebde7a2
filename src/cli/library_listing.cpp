/*
 * Lists the libraries the command line can name, and makes the named ones known for a run. Names
 * come from the settings' registry and, with a Calil app key, from Calil's per-prefecture lists
 * kept in the cache folder; each list goes through ConfirmBuiltInSystemIds before it is offered.
 * ListLibraries may fetch one missing prefecture list over the network through a polite caller.
 * SelectLibraries uses only kept lists, adds each matching system to the registry, and then stores
 * the names in the settings.
 */
#include "cli/library_listing.h"

#include "calil/calil_library_fetch.h"
#include "calil/calil_library_offer.h"
#include "calil/calil_manners.h"
#include "cli/usage_error.h"
#include "config/app_config.h"
#include "config/cache_location.h"
#include "libraries/http_client.h"
#include "libraries/library_list.h"
#include "libraries/prefectures.h"
#include "util/control_characters.h"

#include <algorithm>
#include <optional>

namespace {

// Calil's kept lists, the built-ins' ids confirmed by them; only with a key.
QMap<QString, std::vector<TCalilSystem>> KeptCalilLists(TAppConfig& config)
{
    // Without a key the map stays empty, so neither listing nor selecting offers any Calil system.
    QMap<QString, std::vector<TCalilSystem>> lists;
    if (config.GetCalilAppKey().isEmpty())
        return lists;
    const TCalilLibraryCache cache(DefaultCacheFolder());
    for (const QString& prefecture : cache.Prefectures()) {
        // A prefecture whose kept list cannot be read is left out of the map.
        if (std::optional<std::vector<TCalilSystem>> systems = cache.Read(prefecture)) {
            ConfirmBuiltInSystemIds(*config.GetLibraryList(), *systems);
            lists.insert(prefecture, *systems);
        }
    }
    return lists;
}

std::vector<TCalilSystem> FetchList(const TAppConfig& config, const QString& prefecture,
                                    const TPoliteCaller::TNotice& notice)
{
    THttpClient client;
    const TProxySettings proxy = config.GetProxySettings();
    if (proxy.use) {
        client.SetProxyServer(proxy.server);
        client.SetProxyPort(proxy.port);
        client.SetProxyUserName(proxy.userName);
        client.SetProxyPassword(proxy.password);
    }
    TPoliteCaller caller(CalilManners(config.GetEndpoints().CalilBaseUrl()), nullptr, {}, notice);
    return FetchCalilLibraries(client, caller, config.GetCalilAppKey(), prefecture,
                               TCalilLibraryCache(DefaultCacheFolder()));
}

// A prefecture FindPrefecture does not know sorts with code 99, after every prefecture with a
// lower code.
int CodeOf(const QString& prefecture)
{
    const TPrefecture* known = FindPrefecture(prefecture);
    return known != nullptr ? known->code : 99;
}

} // namespace

std::vector<TListedLibrary> ListLibraries(TAppConfig& config, const QString& prefecture,
                                          const TPoliteCaller::TNotice& notice)
{
    if (!prefecture.isEmpty() && FindPrefecture(prefecture) == nullptr)
        throw UsageError(QStringLiteral("unknown prefecture: %1").arg(prefecture));
    QMap<QString, std::vector<TCalilSystem>> lists = KeptCalilLists(config);
    // A fetch happens only when a prefecture is given, a key is set and no list for it is kept, so
    // the listing of all prefectures never reaches the network.
    if (!prefecture.isEmpty() && !config.GetCalilAppKey().isEmpty() && !lists.contains(prefecture)) {
        std::vector<TCalilSystem> fetched = FetchList(config, prefecture, notice);
        ConfirmBuiltInSystemIds(*config.GetLibraryList(), fetched);
        lists.insert(prefecture, fetched);
    }

    const TLibraryList& libraries = *config.GetLibraryList();
    std::vector<TListedLibrary> listed;
    for (const TLibraryRecord& record : libraries.GetRecords()) {
        const QString how = config.IsAskedThroughCalil(record.Name) ? QStringLiteral("calil:") + record.CalilSystemId
                                                                     : QStringLiteral("catalogue");
        listed.push_back({record.Name, record.Prefecture, how});
    }
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        for (const TCalilSystem& system : OfferableCalilSystems(libraries, list.value())) {
            // A Calil system whose name the registry already holds is skipped, so that library is
            // listed once, with the registry's way of asking it.
            if (libraries.FindRecord(system.name) == nullptr)
                listed.push_back({system.name, list.key(), QStringLiteral("calil:") + system.systemId});
        }
    }
    // The filter runs after merging, because the registry's records cover every prefecture.
    if (!prefecture.isEmpty())
        std::erase_if(listed, [&](const TListedLibrary& library) { return library.prefecture != prefecture; });
    // Example: a library in prefecture code 1 comes before one in code 13. Within one prefecture,
    // names compare as QString, by UTF-16 code units rather than by reading order.
    std::sort(listed.begin(), listed.end(), [](const TListedLibrary& a, const TListedLibrary& b) {
        const int codeA = CodeOf(a.prefecture);
        const int codeB = CodeOf(b.prefecture);
        return codeA != codeB ? codeA < codeB : a.name < b.name;
    });
    return listed;
}

QString ListingText(const std::vector<TListedLibrary>& libraries)
{
    QString text;
    for (const TListedLibrary& library : libraries) {
        // Names from Calil: one line each, nothing a terminal takes as a command.
        QString name = ReplaceControlCharacters(library.name);
        // A tab in a name would split it across the listing's columns.
        name.replace(u'\t', u' ');
        text += name + u'\t' + library.prefecture + u'\t' + library.how + u'\n';
    }
    return text;
}

void SelectLibraries(TAppConfig& config, const QStringList& names)
{
    TLibraryList& libraries = *config.GetLibraryList();
    std::optional<QMap<QString, std::vector<TCalilSystem>>> lists;
    for (const QString& name : names) {
        if (libraries.FindRecord(name) != nullptr)
            continue;
        // The kept lists are read only when some name is missing from the registry, and then once
        // for all names.
        if (!lists)
            lists = KeptCalilLists(config);
        bool found = false;
        for (auto list = lists->cbegin(); list != lists->cend() && !found; ++list) {
            for (const TCalilSystem& system : OfferableCalilSystems(libraries, list.value())) {
                if (system.name == name) {
                    // When the registry refuses the system, only this list's loop ends; found
                    // stays false, so the next kept list is searched. If an exception comes later,
                    // libraries added for earlier names remain registered.
                    found = libraries.AddCalilLibrary(name, list.key(), system.systemId);
                    break;
                }
            }
        }
        if (!found)
            throw UsageError(QStringLiteral("unknown library: %1").arg(name));
    }
    config.SetLibraryNames(names);
}
