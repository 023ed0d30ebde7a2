#pragma once

#include <QByteArray>
#include <QString>

// What the cover fetcher lets through. Cover addresses come from answers of
// services, so they are checked before anything is asked, and an answer is
// kept and shown only when it is a picture: a server's error page sent with
// status 200, or whatever a proxy answers, must not land in the folder.

// An http or https address with a host.
bool IsCoverUrl(const QString& url);

// Whether the bytes begin as a JPEG, PNG, GIF or WebP file does.
bool LooksLikeImage(const QByteArray& bytes);
