#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

// Counts the paints of the widget it is installed on, and gathers what they
// painted: how a test tells that an answer repainted only what it changed.
struct PaintCounter final : QObject
{
    int paints = 0;
    QRegion painted;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};
