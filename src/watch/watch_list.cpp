/*
 * Locates, reads, writes and removes the watch list file; reading drops invalid and repeated
 * ISBNs, and writing replaces the whole file.
 */
#include "watch/watch_list.h"

#include "books/isbn.h"
#include "util/atomic_file.h"
#include "util/error.h"
#include "util/user_folders.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// A reader's list is a few thousand books; a file far larger is not one.
constexpr qint64 kMaxWatchListBytes = 16 * 1024 * 1024;

} // namespace

QString DefaultWatchListPath()
{
    return QDir(ProgramConfigFolder()).filePath(QStringLiteral("watch.txt"));
}

QStringList ReadWatchList(const QString& path)
{
    QFile file(path);
    // Checked before opening so that a missing file reads as an empty list rather than an open
    // error.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    if (file.size() > kMaxWatchListBytes)
        throw FileError(QStringLiteral("The watch list \"%1\" is too large to be one: %2 bytes.").arg(path).arg(file.size()));
    QStringList isbns;
    QSet<QString> seen;
    // Lines are split on LF only; a CR left by CRLF endings is taken off by trimmed().
    for (const QByteArray& line : file.readAll().split('\n')) {
        QString isbn = QString::fromUtf8(line).trimmed();
        isbn.remove(u'-').remove(u' ');
        const QString isbn13 = ValidIsbn13(isbn);
        // Repeats are found by the 13-digit form, so two lines whose 13-digit forms match count
        // once; the first line's cleaned form is what is kept.
        if (isbn13.isEmpty() || seen.contains(isbn13))
            continue;
        seen.insert(isbn13);
        isbns.append(isbn);
    }
    return isbns;
}

void WriteWatchList(const QString& path, const QStringList& isbns)
{
    // The config folder may not exist yet on a first save, so it is made before writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray text;
    for (const QString& isbn : isbns)
        text += isbn.toUtf8() + '\n';
    WriteFileAtomically(path, text, TNewFileAccess::Public);
}

void RemoveWatchList(const QString& path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw FileError(QStringLiteral("Cannot remove file \"%1\". %2").arg(path, file.errorString()));
}
