#include "bookdata/title_with_volume.h"

QString TitleWithVolume(const QString& title, const QString& volume)
{
    if (title.isEmpty() || volume.isEmpty())
        return title;
    if (title.endsWith(volume)) {
        // 「天地明察 下」 holds the volume; 「日本史B」 does not hold 「B」.
        const qsizetype before = title.size() - volume.size() - 1;
        if (before < 0 || !title[before].isLetterOrNumber())
            return title;
    }
    return title + u' ' + volume;
}
