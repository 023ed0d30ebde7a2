/*
 * Checks Calil's systems for a prefecture against the program's library list and writes the
 * reader's choices back into it. OfferableCalilSystems drops each system that IsBuiltInSystem says
 * a built-in already stands for, and renames the rest so that no offered name clashes with a known
 * library. ConfirmBuiltInSystemIds copies Calil's ids onto built-ins matched by system name.
 * RegisterChosenCalilSystem adds a chosen system, falling back first to a bracketed name and then
 * to the record that already uses that system.
 */
#include "calil/calil_library_offer.h"

#include "libraries/library_list.h"

namespace {

// A built-in matches either by id or by a system name that is not empty, so a record with no
// CalilSystemName never matches by name.
bool IsBuiltInSystem(const TLibraryList& libraries, const TCalilSystem& system)
{
    for (const TLibraryRecord& record : libraries.GetRecords()) {
        if (!record.IsBuiltIn())
            continue;
        if (record.CalilSystemId == system.systemId
            || (!record.CalilSystemName.isEmpty() && record.CalilSystemName == system.systemName))
            return true;
    }
    return false;
}

} // namespace

std::vector<TCalilSystem> OfferableCalilSystems(const TLibraryList& libraries,
                                                const std::vector<TCalilSystem>& systems)
{
    std::vector<TCalilSystem> offered;
    // Taken by value so that the renaming below changes only the offered copy, not the caller's
    // list.
    for (TCalilSystem system : systems) {
        if (IsBuiltInSystem(libraries, system))
            continue;
        // A system that some record already asks through is offered under that record's name
        // instead of Calil's.
        if (const TLibraryRecord* known = libraries.FindBySystemId(system.systemId)) {
            system.name = known->Name;
        } else if (libraries.FindRecord(system.name) != nullptr) {
            // Example: a name 中央 that another library bears becomes 中央（X), where X is the system
            // name, or the id when the system name is empty.
            system.name += QStringLiteral("（%1）").arg(system.systemName.isEmpty() ? system.systemId : system.systemName);
            if (libraries.FindRecord(system.name) != nullptr)
                continue; // no name left that is its own
        }
        offered.push_back(system);
    }
    return offered;
}

void ConfirmBuiltInSystemIds(TLibraryList& libraries, const std::vector<TCalilSystem>& systems)
{
    // The pairs are gathered first and confirmed after the loop, so the list is not changed while
    // its records are being walked.
    QList<std::pair<QString, QString>> confirmed; // name, system id
    for (const TLibraryRecord& record : libraries.GetRecords()) {
        if (!record.IsBuiltIn() || record.CalilSystemName.isEmpty())
            continue;
        for (const TCalilSystem& system : systems) {
            if (system.systemName == record.CalilSystemName) {
                confirmed.append({record.Name, system.systemId});
                // The first system with that name is taken and any later one with the same name is
                // ignored.
                break;
            }
        }
    }
    for (const auto& [name, systemId] : std::as_const(confirmed))
        libraries.ConfirmCalilSystemId(name, systemId);
}

QString RegisterChosenCalilSystem(TLibraryList& libraries, const QString& prefecture, const TCalilSystem& system)
{
    if (libraries.AddCalilLibrary(system.name, prefecture, system.systemId))
        return system.name;
    // Reached when AddCalilLibrary refuses the plain name, for example because another library
    // took it after the list was offered.
    const QString distinct = QStringLiteral("%1（%2）").arg(system.name, system.systemName);
    if (libraries.AddCalilLibrary(distinct, prefecture, system.systemId))
        return distinct;
    // Both adds were refused, so the system may already be registered; the existing record's name
    // is returned, or an empty string when there is none.
    const TLibraryRecord* known = libraries.FindBySystemId(system.systemId);
    return known != nullptr ? known->Name : QString();
}
