#pragma once

#include <QStringView>

// Whether decoded bytes are text at all: an image, an archive or a program
// read as text is full of control characters (NUL above all) that no list a
// reader keeps holds. Judged on the beginning.
bool LooksLikeText(QStringView text);

// Whether a text is a web page (or a piece of one, as a browser copies it).
bool LooksLikeHtml(QStringView text);
