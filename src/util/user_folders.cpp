/*
 * Builds the program's per-user config, state and cache paths by joining "quillmoor" onto an XDG
 * base folder from the environment, or onto a default below home.
 */
#include "util/user_folders.h"

#include <QDir>

namespace {

QString ProgramFolderIn(const char* variable, const QString& underHome)
{
    // An unset variable comes back as an empty string, so unset and empty both fall back to the
    // home default.
    QString base = qEnvironmentVariable(variable);
    // A relative value is to be ignored, as the rules say.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(underHome);
    return QDir(base).filePath(QStringLiteral("quillmoor"));
}

} // namespace

QString ProgramConfigFolder() { return ProgramFolderIn("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString ProgramStateFolder() { return ProgramFolderIn("XDG_STATE_HOME", QStringLiteral(".local/state")); }
QString ProgramCacheFolder() { return ProgramFolderIn("XDG_CACHE_HOME", QStringLiteral(".cache")); }
