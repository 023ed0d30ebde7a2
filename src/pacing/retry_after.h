#pragma once

#include <QString>

#include <optional>

// The longest a service may make us wait for one answer, whatever it asks.
inline constexpr qint64 kMaxRetryAfterMs = 10LL * 60 * 1000;

// How long a `Retry-After` header asks to wait before the next request, in
// milliseconds from `nowMs` (milliseconds since 1970): the header holds either
// seconds or an HTTP date. Nothing when the header is missing or
// unreadable; a date in the past is no wait at all; more than
// kMaxRetryAfterMs is cut down to it.
std::optional<qint64> RetryAfterMs(const QString& header, qint64 nowMs);
