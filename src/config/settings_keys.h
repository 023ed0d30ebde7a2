#pragma once

#include <QString>

// The one table of sections, keys and defaults of the settings file.
namespace SettingsKeys {

inline const QString kProxy = QStringLiteral("PROXY");
inline const QString kUse = QStringLiteral("Use");
inline const QString kServer = QStringLiteral("Server");
inline const QString kPort = QStringLiteral("Port");
inline const QString kUserName = QStringLiteral("UserName");
inline const QString kPassword = QStringLiteral("Password");

inline const QString kAmazon = QStringLiteral("AMAZON");
inline const QString kAwsKeyId = QStringLiteral("AwsKeyID");
inline const QString kSecretAccessKey = QStringLiteral("SecretAccessKey");

inline const QString kLibrary = QStringLiteral("LIBRARY");
inline const QString kLibraryNames = QStringLiteral("LibraryNames");

// Calil: written only when it holds something, so that a file written from
// scratch stays as it always was. Libraries lists the selected libraries
// known through Calil only, each as "systemid:prefecture:name".
inline const QString kCalil = QStringLiteral("CALIL");
inline const QString kCalilAppKey = QStringLiteral("AppKey");
inline const QString kCalilLibraries = QStringLiteral("Libraries");
// Written only when it holds something other than its default, so that a
// file written from scratch holds the three sections above and no more.
inline const QString kBookData = QStringLiteral("BOOKDATA");
inline const QString kSource = QStringLiteral("Source");
// The least time between two requests to NDL Search, in milliseconds:
// written only when it is not the default, and never read below the least
// the program allows (NDL answers 429 to more than about one a second).
inline const QString kNdlIntervalMs = QStringLiteral("NdlIntervalMs");
inline constexpr qint32 kDefaultNdlIntervalMs = 1000;
inline constexpr qint32 kMinNdlIntervalMs = 200;
// Whether a search also looks for the book's other editions (the 文庫 of a
// 単行本, the 新装版) where a library does not lend the book itself: off
// unless chosen, written only when on (Editions=1).
inline const QString kEditions = QStringLiteral("Editions");

// How the window is laid out: written only when it differs from the
// default, the book's pane shown (BookPane=0 when hidden).
inline const QString kView = QStringLiteral("VIEW");
inline const QString kBookPane = QStringLiteral("BookPane");

// The lookup cache's size limit in MB, set on the settings dialog's cache
// page: written only when it is not the default.
inline const QString kCache = QStringLiteral("CACHE");
inline const QString kCacheSizeLimitMb = QStringLiteral("SizeLimitMB");
inline constexpr qint32 kDefaultCacheSizeLimitMb = 200;
// A limit below this would leave the cache nothing to keep.
inline constexpr qint32 kMinCacheSizeLimitMb = 10;
inline constexpr qint32 kMaxCacheSizeLimitMb = 100000;

// Read at load to point catalogues or the bookseller elsewhere; never written.
inline const QString kEndpoints = QStringLiteral("ENDPOINTS");

inline const QString kDefaultProxyServer = QStringLiteral("127.0.0.1");
inline constexpr qint32 kDefaultProxyPort = 8080;

} // namespace SettingsKeys
