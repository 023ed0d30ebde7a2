#pragma once

#include <QString>

// A text as the ISBN scanner reads it: full-width ASCII (０-９, ＩＳＢＮ,
// －, ／, ...) as ASCII, every dash and the long vowel mark ー as "-", the
// ideographic space as " ", and each %XX escape of a printable ASCII
// character decoded, so that links quoted inside other links (a redirect's
// "?url=https%3A%2F%2F...") read as written. Everything else stays; the
// result is never longer than the text.
QString FoldForScanning(QStringView text);
