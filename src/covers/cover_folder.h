#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Where the program keeps covers: the covers folder in the cache folder.
QString DefaultCoverFolder();

// The covers fetched so far, one file per address in the cache folder
// ($XDG_CACHE_HOME/quillmoor/covers), named by a digest of the address, so
// that a row seen again shows its cover without a request. The folder stays
// small: no file beyond kMaxImageBytes is kept, and once the files add up
// to more than the cap the least recently used go. An address that has no
// cover is remembered for kMissingKeptForHours, so that moving back and
// forth over its row does not ask again; later it may have one.
//
// Files are written whole through a temporary, so that two running copies
// of the program never read half a picture.
class TCoverFolder final
{
public:
    static constexpr qint64 kMaxImageBytes = 500 * 1024;
    static constexpr qint64 kDefaultMaxTotalBytes = 40 * 1024 * 1024;
    static constexpr int kMissingKeptForHours = 24;

    explicit TCoverFolder(QString folder, qint64 maxTotalBytes = kDefaultMaxTotalBytes);

    // The kept picture of the address; nothing when there is none, or when
    // what lies there is no picture (it is removed then).
    std::optional<QByteArray> Read(const QString& url) const;
    // Keeps the picture; one over kMaxImageBytes is not kept. Raises
    // FileError when the folder or the file cannot be written.
    void Write(const QString& url, const QByteArray& bytes) const;

    // The address answered that it has no cover.
    void RememberMissing(const QString& url) const;
    bool IsKnownMissing(const QString& url) const;

    // Where the picture of the address is kept.
    QString FileOf(const QString& url) const;

private:
    QString MissingMarkOf(const QString& url) const;
    QString NameOf(const QString& url) const;
    // Removes the least recently used pictures until the rest fit the cap.
    void TrimToCap() const;

    QString folder_;
    qint64 maxTotalBytes_;
};
