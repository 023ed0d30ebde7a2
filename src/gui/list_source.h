#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// What a drop or the clipboard brings as a reading list: local files to
// read, and text (a page's HTML where there is one, so that its links come
// along; links by their addresses).
struct TListSource
{
    QStringList files;
    QString text;

    bool IsEmpty() const { return files.isEmpty() && text.isEmpty(); }
};

TListSource ListSourceOf(const QMimeData* data);
