#include "cache/cache_use_marker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A marker is being made under this prefix: not yet locked, so it is
// nobody's left-behind marker.
const QString kNewPrefix = QStringLiteral(".new-");

int OpenLocked(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString TCacheUseMarker::FolderOf(const QString& cachePath) { return cachePath + QStringLiteral(".open"); }

TCacheUseMarker::TCacheUseMarker(const QString& cachePath)
{
    const QDir folder(FolderOf(cachePath));
    if (!QDir().mkpath(folder.path()))
        return; // without markers the daily check still runs
    for (const QString& name : folder.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        // A lock that can be taken is held by nobody: its program is gone.
        const int fd = OpenLocked(folder.filePath(name), O_RDONLY);
        if (fd < 0)
            continue;
        ::close(fd);
        if (name.startsWith(kNewPrefix)) {
            // A program ended while it made its marker; one making it now
            // has locked it within the minute.
            if (QFileInfo(folder.filePath(name)).lastModified().secsTo(QDateTime::currentDateTime()) > 60)
                QFile::remove(folder.filePath(name));
        } else
            leftBehind_.append(folder.filePath(name));
    }
    // Locked before it gets its name, so that no other program ever sees it
    // unlocked.
    const QString unique = QStringLiteral("%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QString fresh = folder.filePath(kNewPrefix + unique);
    fd_ = OpenLocked(fresh, O_RDWR | O_CREAT | O_EXCL);
    if (fd_ < 0)
        return;
    own_ = folder.filePath(unique);
    if (!QFile::rename(fresh, own_)) {
        ::close(fd_);
        fd_ = -1;
        QFile::remove(fresh);
        own_.clear();
    }
}

TCacheUseMarker::~TCacheUseMarker()
{
    if (fd_ < 0)
        return;
    QFile::remove(own_);
    ::close(fd_);
}

void TCacheUseMarker::Forget(const QStringList& markers)
{
    for (const QString& marker : markers)
        QFile::remove(marker);
}
