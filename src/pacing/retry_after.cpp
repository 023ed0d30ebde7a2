/*
 * Turns a Retry-After header into a wait in milliseconds. RetryAfterMs trims the header and reads
 * it first as whole seconds, then as an HTTP date measured from nowMs, and clamps the result to
 * 0..kMaxRetryAfterMs.
 */
#include "pacing/retry_after.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

std::optional<qint64> Seconds(const QString& text)
{
    // At most twelve digits keeps the product with 1000 well inside qint64; a sign, a fraction or
    // an inner space makes the text unreadable as seconds.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toLongLong() * 1000;
}

// The three forms HTTP has known for dates; servers send the first.
std::optional<qint64> HttpDateMs(const QString& text)
{
    static const char* const kForms[] = {"ddd, dd MMM yyyy HH:mm:ss", "dddd, dd-MMM-yy HH:mm:ss", "ddd MMM d HH:mm:ss yyyy"};
    QString plain = text;
    if (plain.endsWith(QStringLiteral(" GMT")))
        plain.chop(4);
    const QLocale c = QLocale::c();
    for (const char* form : kForms) {
        QDateTime when = c.toDateTime(plain.simplified(), QString::fromLatin1(form));
        if (!when.isValid())
            continue;
        // The date is read as local time; setTimeSpec keeps its fields and takes them as UTC,
        // since HTTP dates are in GMT.
        when.setTimeSpec(Qt::UTC);
        // Two-digit years of the old form are of this century.
        if (when.date().year() < 1970)
            when = when.addYears(100);
        return when.toMSecsSinceEpoch();
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> RetryAfterMs(const QString& header, qint64 nowMs)
{
    const QString text = header.trimmed();
    std::optional<qint64> waitMs = Seconds(text);
    if (!waitMs) {
        const std::optional<qint64> at = HttpDateMs(text);
        if (!at)
            return std::nullopt;
        // A date already past gives a negative wait, which the clamp turns into 0.
        waitMs = *at - nowMs;
    }
    return std::clamp<qint64>(*waitMs, 0, kMaxRetryAfterMs);
}
