/*
 * The checks the cover fetcher runs on an address before asking for it, and on the bytes that come
 * back.
 */
#include "covers/cover_bytes.h"

#include <QUrl>

bool IsCoverUrl(const QString& url)
{
    // StrictMode refuses malformed text, and a host is required, so "http:foo" fails; the scheme
    // is lowercased, so "HTTPS" passes.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool LooksLikeImage(const QByteArray& bytes)
{
    static const QByteArray jpeg("\xFF\xD8\xFF", 3);
    static const QByteArray png("\x89PNG\r\n\x1A\n", 8);
    if (bytes.startsWith(jpeg) || bytes.startsWith(png))
        return true;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return true;
    // WebP needs 12 bytes: "RIFF" at offset 0 and "WEBP" at offset 8.
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}
