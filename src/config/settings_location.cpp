/*
 * Works out where the settings file lives, beside the executable or in the program's config
 * folder, and whether either place already holds one.
 */
#include "config/settings_location.h"

#include "util/user_folders.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFileName = QStringLiteral("quillmoor.ini");

} // namespace

QString SettingsPathBesideExecutable(const QString& executablePath)
{
    return QFileInfo(executablePath).absoluteDir().filePath(kFileName);
}

QString SettingsPathInConfigHome()
{
    return QDir(ProgramConfigFolder()).filePath(kFileName);
}

QString DefaultSettingsPath(const QString& executablePath)
{
    const QString beside = SettingsPathBesideExecutable(executablePath);
    const QString executableDir = QFileInfo(beside).absolutePath();
    // Any folder under "/usr/", such as /usr/local/bin, counts as a system folder, even when it is
    // writable.
    const bool systemFolder = executableDir.startsWith(QStringLiteral("/usr/"));
    if (QFileInfo::exists(beside) || (!systemFolder && QFileInfo(executableDir).isWritable()))
        return beside;

    const QString inConfigHome = SettingsPathInConfigHome();
    // The folder is made here so that a later save has somewhere to write.
    QDir().mkpath(QFileInfo(inConfigHome).absolutePath());
    return inConfigHome;
}

bool AnyDefaultSettingsFileExists(const QString& executablePath)
{
    return QFileInfo::exists(SettingsPathBesideExecutable(executablePath))
           || QFileInfo::exists(SettingsPathInConfigHome());
}
