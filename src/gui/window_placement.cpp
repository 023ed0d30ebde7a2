/*
 * Bounds the designed size by the free area less the frame, raises it to the least size, then
 * centres the framed window.
 */
#include "gui/window_placement.h"

#include <algorithm>

QRect PlaceOnScreen(QSize designed, QSize least, QMargins frame, const QRect& available)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = designed.boundedTo(room).expandedTo(least);
    const QSize framed = size.grownBy(frame);
    // With a free area 1000 wide, a frame of 10 each side and a designed width of 800: framed 820,
    // frame at 90, window at 100.
    const int left = available.left() + std::max(0, (available.width() - framed.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - framed.height()) / 2);
    return {QPoint(left + frame.left(), top + frame.top()), size};
}
