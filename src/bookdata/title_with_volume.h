#pragma once

#include <QString>

// The title a reader knows a volume of a work by: the title, a space and the
// volume (「天地明察」, 「下」 → 「天地明察 下」). Sources write the volume
// apart, and some also into the title (「地のはてから. 上」): a title that
// already ends with the volume as a word of its own stays as it is. Without
// a title there is nothing to add the volume to.
QString TitleWithVolume(const QString& title, const QString& volume);
