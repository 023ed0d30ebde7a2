#pragma once

#include <QString>
#include <QStringList>

// Tells whether a program that used the lookup cache ended without closing
// it (killed, crashed, power lost), so that the file is checked then and not
// at every open.
//
// Each program that opens the file leaves a marker of its own in a folder
// beside it and holds a lock on it for as long as it uses the file; a clean
// close removes the marker. The kernel drops the lock when a program dies,
// so a marker nobody holds is one a program left behind by ending badly,
// while the marker of a program still running stays locked. Several
// programs (the window, command-line runs) may use the file at once: each
// one's clean close removes only its own marker.
class TCacheUseMarker final
{
public:
    explicit TCacheUseMarker(const QString& cachePath);
    ~TCacheUseMarker();
    TCacheUseMarker(const TCacheUseMarker&) = delete;
    TCacheUseMarker& operator=(const TCacheUseMarker&) = delete;

    // The markers that programs which ended badly left behind, found when
    // this one was made.
    const QStringList& LeftBehind() const { return leftBehind_; }

    // Removes such markers once the file has been checked: they have told
    // what they had to tell.
    static void Forget(const QStringList& markers);

    // The folder of the markers of a cache file.
    static QString FolderOf(const QString& cachePath);

private:
    QString own_;
    int fd_ = -1;
    QStringList leftBehind_;
};
