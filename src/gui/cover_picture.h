#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// A cover's bytes as a picture that fits the box, keeping its proportions;
// a null image for bytes that are no picture Qt can read, or one that would
// take more memory to unpack than a cover ever needs (a small file can
// claim a huge picture).
QImage CoverPictureOf(const QByteArray& bytes, const QSize& box);
