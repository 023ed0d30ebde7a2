/*
 * Holds the program's settings in memory, reads them from and writes them to an INI file, and owns
 * the library registry that library names are resolved against. Each getter and setter locks
 * mutex_ around its fields. Load and Save read and write the file outside the lock and hold it
 * only while touching the fields. Load registers the stored Calil libraries before filtering the
 * selected names, so names of Calil libraries survive a reload. The NDL interval and the cache
 * limit are bounded both when loaded and when set.
 */
#include "config/app_config.h"

#include "calil/calil_system_id.h"
#include "config/ini_file.h"
#include "config/quoted_value.h"
#include "config/settings_keys.h"
#include "libraries/library_list.h"
#include "util/comma_text.h"

#include <QSet>

#include <algorithm>

TAppConfig::TAppConfig()
    : ndlIntervalMs_(SettingsKeys::kDefaultNdlIntervalMs),
      cacheSizeLimitMb_(SettingsKeys::kDefaultCacheSizeLimitMb),
      libraries_(std::make_unique<TLibraryList>(endpoints_))
{
    // The proxy defaults are set in the body; the other fields take their initial values from the
    // initializer list or the class definition.
    proxy_.server = SettingsKeys::kDefaultProxyServer;
    proxy_.port = SettingsKeys::kDefaultProxyPort;
}

TAppConfig::~TAppConfig() = default;

namespace {

// A selected library known through Calil only, as the settings keep it:
// "systemid:prefecture:name". The id and the prefecture hold no colon, so
// the name may.
QString StoredCalilLibrary(const TLibraryRecord& record)
{
    // Example: id "SYS", prefecture "P" and name "Lib: East" give "SYS:P:Lib: East". The reader
    // splits only at the first two colons.
    return record.CalilSystemId + u':' + record.Prefecture + u':' + record.Name;
}

// Only a floor: any larger interval is kept as given.
qint32 AllowedNdlInterval(qint32 intervalMs) { return std::max(intervalMs, SettingsKeys::kMinNdlIntervalMs); }

qint32 AllowedCacheSizeLimit(qint32 megabytes)
{
    return std::clamp(megabytes, SettingsKeys::kMinCacheSizeLimitMb, SettingsKeys::kMaxCacheSizeLimitMb);
}

void RegisterStoredCalilLibraries(TLibraryList& libraries, const QString& stored)
{
    for (const QString& item : FromCommaText(stored)) {
        const qsizetype first = item.indexOf(u':');
        // An item with fewer than two colons is skipped. For "SYS:P:Lib: East", first is 3 and
        // second is 5, giving name mid(6) "Lib: East", prefecture mid(4, 1) "P" and id left(3)
        // "SYS".
        const qsizetype second = first < 0 ? -1 : item.indexOf(u':', first + 1);
        if (second < 0)
            continue;
        // The registry refuses an id that is not valid and a name that is
        // another library's; such an entry is dropped with its name.
        libraries.AddCalilLibrary(item.mid(second + 1), item.mid(first + 1, second - first - 1), item.left(first));
    }
}

} // namespace

void TAppConfig::Load(const QString& fileName)
{
    using namespace SettingsKeys;
    const TIniFile ini = TIniFile::FromFile(fileName);

    TProxySettings proxy;
    proxy.use = ini.ReadBool(kProxy, kUse, false);
    proxy.server = ini.ReadString(kProxy, kServer, kDefaultProxyServer);
    proxy.port = ini.ReadInteger(kProxy, kPort, kDefaultProxyPort);
    // Unquoted undoes the quoting that QuotedIfTrimmed adds on Save, so leading and trailing
    // spaces survive the round trip.
    proxy.userName = Unquoted(ini.ReadString(kProxy, kUserName, QString()));
    proxy.password = Unquoted(ini.ReadString(kProxy, kPassword, QString()));

    // The libraries chosen from Calil's list come back without a network.
    RegisterStoredCalilLibraries(*libraries_, ini.ReadString(kCalil, kCalilLibraries, QString()));

    // Only names of known libraries are kept, each once: a repeated name
    // would start two workers on one catalogue and fill one column twice.
    QStringList names;
    QSet<QString> seen;
    // The records already include the Calil libraries registered just above, so their names count
    // as known here.
    const auto& known = libraries_->GetRecords();
    for (const QString& name : FromCommaText(ini.ReadString(kLibrary, kLibraryNames, QString()))) {
        if (known.contains(name) && !seen.contains(name)) {
            names.append(name);
            seen.insert(name);
        }
    }

    // The file is parsed into locals before this point, so the lock is held only for the
    // assignments and readers never see half-loaded settings.
    std::unique_lock lock(mutex_);
    proxy_ = proxy;
    awsKeyId_ = ini.ReadString(kAmazon, kAwsKeyId, QString());
    secretAccessKey_ = ini.ReadString(kAmazon, kSecretAccessKey, QString());
    libraryNames_ = names;
    calilAppKey_ = ini.ReadString(kCalil, kCalilAppKey, QString());
    bookDataSource_ = BookDataSourceFromIniValue(ini.ReadString(kBookData, kSource, QString()));
    // A stored interval below the minimum is raised to the minimum.
    ndlIntervalMs_ = AllowedNdlInterval(ini.ReadInteger(kBookData, kNdlIntervalMs, kDefaultNdlIntervalMs));
    editionsSearched_ = ini.ReadBool(kBookData, kEditions, false);
    bookPaneShown_ = ini.ReadBool(kView, kBookPane, true);
    cacheSizeLimitMb_ = AllowedCacheSizeLimit(ini.ReadInteger(kCache, kCacheSizeLimitMb, kDefaultCacheSizeLimitMb));
    // Overrides are cleared first, so an endpoint removed from the file no longer applies after a
    // reload.
    endpoints_.ClearOverrides();
    for (const QString& key : ini.KeyNames(kEndpoints)) {
        for (const QString& known : TEndpoints::Defaults().keys()) {
            // A key is matched without regard to case, stored under the default's own spelling,
            // and ignored when no default has that name.
            if (key.compare(known, Qt::CaseInsensitive) == 0)
                endpoints_.SetOverride(known, ini.ReadString(kEndpoints, key, QString()));
        }
    }
}

void TAppConfig::Save(const QString& fileName) const
{
    using namespace SettingsKeys;
    // Starts from the file as it stands, then writes or deletes only the keys below.
    TIniFile ini = TIniFile::FromFile(fileName);

    std::unique_lock lock(mutex_);
    ini.WriteBool(kProxy, kUse, proxy_.use);
    ini.WriteString(kProxy, kServer, proxy_.server);
    ini.WriteInteger(kProxy, kPort, proxy_.port);
    // Stored as typed: a space at either end is part of the credential.
    ini.WriteString(kProxy, kUserName, QuotedIfTrimmed(proxy_.userName));
    ini.WriteString(kProxy, kPassword, QuotedIfTrimmed(proxy_.password));
    ini.WriteString(kAmazon, kAwsKeyId, awsKeyId_);
    ini.WriteString(kAmazon, kSecretAccessKey, secretAccessKey_);
    ini.WriteString(kLibrary, kLibraryNames, ToCommaText(libraryNames_));
    // Sections beyond the three of old are written only when they hold
    // something.
    QStringList calilLibraries;
    // Only libraries both selected and not built in are stored, so a Calil library that is
    // registered but not selected is not saved.
    for (const QString& name : std::as_const(libraryNames_)) {
        const TLibraryRecord* record = libraries_->FindRecord(name);
        if (record != nullptr && !record->IsBuiltIn())
            calilLibraries.append(StoredCalilLibrary(*record));
    }
    if (calilAppKey_.isEmpty())
        ini.DeleteKey(kCalil, kCalilAppKey);
    else
        ini.WriteString(kCalil, kCalilAppKey, calilAppKey_);
    if (calilLibraries.isEmpty())
        ini.DeleteKey(kCalil, kCalilLibraries);
    else
        ini.WriteString(kCalil, kCalilLibraries, ToCommaText(calilLibraries));
    // The bookseller is the default: a file that never chose otherwise
    // stays as it always was, and one that goes back to it loses the entry.
    if (bookDataSource_ == TBookDataSource::Amazon)
        ini.DeleteKey(kBookData, kSource);
    else
        ini.WriteString(kBookData, kSource, BookDataSourceIniValue(bookDataSource_));
    // These entries are written only when they differ from their defaults (NDL interval, editions
    // off, book pane shown, cache limit), so a file at the defaults stays without them.
    if (ndlIntervalMs_ == kDefaultNdlIntervalMs)
        ini.DeleteKey(kBookData, kNdlIntervalMs);
    else
        ini.WriteInteger(kBookData, kNdlIntervalMs, ndlIntervalMs_);
    if (editionsSearched_)
        ini.WriteBool(kBookData, kEditions, true);
    else
        ini.DeleteKey(kBookData, kEditions);
    if (bookPaneShown_)
        ini.DeleteKey(kView, kBookPane);
    else
        ini.WriteBool(kView, kBookPane, false);
    if (cacheSizeLimitMb_ == kDefaultCacheSizeLimitMb)
        ini.DeleteKey(kCache, kCacheSizeLimitMb);
    else
        ini.WriteInteger(kCache, kCacheSizeLimitMb, cacheSizeLimitMb_);
    // Unlocked before the disk write, so other threads are not held while the file is saved.
    lock.unlock();

    ini.SaveToFile(fileName);
}

bool TAppConfig::GetProxyUse() const { std::unique_lock lock(mutex_); return proxy_.use; }
void TAppConfig::SetProxyUse(bool use) { std::unique_lock lock(mutex_); proxy_.use = use; }
QString TAppConfig::GetProxyServer() const { std::unique_lock lock(mutex_); return proxy_.server; }
void TAppConfig::SetProxyServer(const QString& server) { std::unique_lock lock(mutex_); proxy_.server = server; }
qint32 TAppConfig::GetProxyPort() const { std::unique_lock lock(mutex_); return proxy_.port; }
void TAppConfig::SetProxyPort(qint32 port) { std::unique_lock lock(mutex_); proxy_.port = port; }
QString TAppConfig::GetProxyUserName() const { std::unique_lock lock(mutex_); return proxy_.userName; }
void TAppConfig::SetProxyUserName(const QString& userName) { std::unique_lock lock(mutex_); proxy_.userName = userName; }
QString TAppConfig::GetProxyPassword() const { std::unique_lock lock(mutex_); return proxy_.password; }
void TAppConfig::SetProxyPassword(const QString& password) { std::unique_lock lock(mutex_); proxy_.password = password; }
// Returns all proxy fields under one lock, so they belong to the same moment, unlike four separate
// getter calls.
TProxySettings TAppConfig::GetProxySettings() const { std::unique_lock lock(mutex_); return proxy_; }
void TAppConfig::SetProxySettings(const TProxySettings& proxy) { std::unique_lock lock(mutex_); proxy_ = proxy; }

QString TAppConfig::GetAwsKeyID() const { std::unique_lock lock(mutex_); return awsKeyId_; }
void TAppConfig::SetAwsKeyID(const QString& keyId) { std::unique_lock lock(mutex_); awsKeyId_ = keyId; }
QString TAppConfig::GetSecretAccessKey() const { std::unique_lock lock(mutex_); return secretAccessKey_; }
void TAppConfig::SetSecretAccessKey(const QString& secretKey) { std::unique_lock lock(mutex_); secretAccessKey_ = secretKey; }

TAwsKeys TAppConfig::GetAwsKeys() const
{
    std::unique_lock lock(mutex_);
    return {awsKeyId_, secretAccessKey_};
}

void TAppConfig::SetAwsKeys(const TAwsKeys& keys)
{
    std::unique_lock lock(mutex_);
    awsKeyId_ = keys.accessKeyId;
    secretAccessKey_ = keys.secretAccessKey;
}

TBookDataSource TAppConfig::GetBookDataSource() const { std::unique_lock lock(mutex_); return bookDataSource_; }
void TAppConfig::SetBookDataSource(TBookDataSource source) { std::unique_lock lock(mutex_); bookDataSource_ = source; }

qint32 TAppConfig::GetNdlIntervalMs() const { std::unique_lock lock(mutex_); return ndlIntervalMs_; }
void TAppConfig::SetNdlIntervalMs(qint32 intervalMs) { std::unique_lock lock(mutex_); ndlIntervalMs_ = AllowedNdlInterval(intervalMs); }

bool TAppConfig::GetBookPaneShown() const { std::unique_lock lock(mutex_); return bookPaneShown_; }
void TAppConfig::SetBookPaneShown(bool shown) { std::unique_lock lock(mutex_); bookPaneShown_ = shown; }

bool TAppConfig::GetEditionsSearched() const { std::unique_lock lock(mutex_); return editionsSearched_; }
void TAppConfig::SetEditionsSearched(bool searched) { std::unique_lock lock(mutex_); editionsSearched_ = searched; }
qint32 TAppConfig::GetCacheSizeLimitMb() const { std::unique_lock lock(mutex_); return cacheSizeLimitMb_; }
// Uses the same bounds as Load, so a setter cannot store a limit that Load would refuse.
void TAppConfig::SetCacheSizeLimitMb(qint32 megabytes) { std::unique_lock lock(mutex_); cacheSizeLimitMb_ = AllowedCacheSizeLimit(megabytes); }

QStringList TAppConfig::GetLibraryNames() const { std::unique_lock lock(mutex_); return libraryNames_; }
// Unlike Load, stores the names as given, without checking them against the registry or removing
// repeats.
void TAppConfig::SetLibraryNames(const QStringList& names) { std::unique_lock lock(mutex_); libraryNames_ = names; }

QString TAppConfig::GetCalilAppKey() const { std::unique_lock lock(mutex_); return calilAppKey_; }
void TAppConfig::SetCalilAppKey(const QString& appKey) { std::unique_lock lock(mutex_); calilAppKey_ = appKey; }

// An unknown name gives false. A library not built in (one added from Calil) always gives true. A
// built-in one gives true only when an app key is set and its system id is valid.
bool TAppConfig::IsAskedThroughCalil(const QString& libraryName) const
{
    const TLibraryRecord* record = libraries_->FindRecord(libraryName);
    if (record == nullptr)
        return false;
    if (!record->IsBuiltIn())
        return true;
    return !GetCalilAppKey().isEmpty() && IsValidCalilSystemId(record->CalilSystemId);
}
