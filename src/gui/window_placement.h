#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window goes on a screen whose free area is `available`, given the
// frame the window system draws around it: `designed` is the size of the
// window without its frame as laid out, `least` the least it can be shown
// at. The frame lies in the middle of the free area and within it; a screen
// too small for the designed size gets a smaller window, never one below
// `least` (which then sits in the area's top left corner and runs off at the
// far edges). Returns the window's geometry without its frame.
QRect PlaceOnScreen(QSize designed, QSize least, QMargins frame, const QRect& available);
