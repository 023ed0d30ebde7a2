/*
 * Turns drag or clipboard data into files plus text; null data yields an empty source.
 */
#include "gui/list_source.h"

#include <QMimeData>
#include <QUrl>

TListSource ListSourceOf(const QMimeData* data)
{
    TListSource source;
    if (data == nullptr)
        return source;
    QStringList links;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            source.files.append(url.toLocalFile());
        else
            links.append(url.toString());
    }
    // HTML wins even when files came along; plain text counts only without files, so a dropped
    // file's path text is not read twice.
    if (data->hasHtml())
        source.text = data->html();
    else if (!links.isEmpty())
        source.text = links.join(u'\n');
    else if (source.files.isEmpty() && data->hasText())
        source.text = data->text();
    return source;
}
