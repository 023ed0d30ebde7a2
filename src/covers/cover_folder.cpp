/*
 * Keeps one picture file per address in a folder, named by a SHA-256 digest of the address, plus a
 * separate marker file for addresses that answered with no cover. Read and Write work on the
 * picture file. Every Read that succeeds refreshes its modification time. Every Write ends by
 * trimming the folder, so that time decides which pictures the cap drops. RememberMissing and
 * IsKnownMissing work only on the marker; a Write removes the marker for its address.
 */
#include "covers/cover_folder.h"

#include "config/cache_location.h"
#include "covers/cover_bytes.h"
#include "util/atomic_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPictureSuffix = QStringLiteral(".cover");
const QString kMissingSuffix = QStringLiteral(".none");

// Marks a file as just used: the cap removes the least recently used first.
void Touch(const QString& fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

} // namespace

QString DefaultCoverFolder() { return QDir(DefaultCacheFolder()).filePath(QStringLiteral("covers")); }

TCoverFolder::TCoverFolder(QString folder, qint64 maxTotalBytes)
    : folder_(std::move(folder)), maxTotalBytes_(maxTotalBytes)
{
}

QString TCoverFolder::NameOf(const QString& url) const
{
    // The hex digest is always 64 characters, so any address, whatever its length or characters,
    // becomes a valid file name of one size.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TCoverFolder::FileOf(const QString& url) const
{
    return QDir(folder_).filePath(NameOf(url) + kPictureSuffix);
}

QString TCoverFolder::MissingMarkOf(const QString& url) const
{
    return QDir(folder_).filePath(NameOf(url) + kMissingSuffix);
}

std::optional<QByteArray> TCoverFolder::Read(const QString& url) const
{
    QFile file(FileOf(url));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file grown beyond what is ever kept was not written by us.
    const QByteArray bytes = file.read(kMaxImageBytes + 1);
    // Closed before the file may be removed or touched below.
    file.close();
    if (bytes.size() > kMaxImageBytes || !LooksLikeImage(bytes)) {
        QFile::remove(file.fileName());
        return std::nullopt;
    }
    // Only a picture that passed the checks counts as used, which keeps it ahead in the order
    // TrimToCap reads.
    Touch(file.fileName());
    return bytes;
}

void TCoverFolder::Write(const QString& url, const QByteArray& bytes) const
{
    if (bytes.size() > kMaxImageBytes)
        return;
    // A folder that cannot be made fails the write below, which says why.
    QDir().mkpath(folder_);
    WriteFileAtomically(FileOf(url), bytes, TNewFileAccess::Public);
    // A stale marker from an earlier "no cover" answer would otherwise still report the address as
    // missing even though its picture is now kept.
    QFile::remove(MissingMarkOf(url));
    // The cap is checked after each write, so the folder exceeds it by at most the new picture
    // between writes.
    TrimToCap();
}

void TCoverFolder::RememberMissing(const QString& url) const
{
    if (!QDir().mkpath(folder_))
        return; // asked again next time: no harm
    QFile mark(MissingMarkOf(url));
    // The time is set explicitly, so marking an address again restarts its window even when the
    // marker file already existed.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

bool TCoverFolder::IsKnownMissing(const QString& url) const
{
    const QFileInfo mark(MissingMarkOf(url));
    if (!mark.exists())
        return false;
    const QDateTime since = mark.lastModified().toUTC();
    // For example, a marker written at 10:00 counts until 10:00 the next day; after that it is
    // deleted, and the address is asked again.
    if (since.addSecs(qint64(kMissingKeptForHours) * 3600) > QDateTime::currentDateTimeUtc())
        return true;
    QFile::remove(mark.filePath());
    return false;
}

void TCoverFolder::TrimToCap() const
{
    const QFileInfoList pictures = QDir(folder_).entryInfoList({QStringLiteral("*") + kPictureSuffix},
                                                               QDir::Files | QDir::NoSymLinks, QDir::Time);
    qint64 total = 0;
    for (const QFileInfo& picture : pictures) {
        total += picture.size();
        if (total > maxTotalBytes_)
            QFile::remove(picture.filePath());
    }
}
