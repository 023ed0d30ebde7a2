/*
 * Routes drops on watched widgets to a single callback as a reading list. Watch turns on drops and
 * installs this object as the widget's event filter; eventFilter then claims every drag and drop
 * event, so the widget's own drop handling never runs.
 */
#include "gui/list_drop_target.h"

#include <QDropEvent>
#include <QWidget>

TListDropTarget::TListDropTarget(QObject* parent, TDropped dropped) : QObject(parent), dropped_(std::move(dropped)) {}

void TListDropTarget::Watch(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TListDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Drag and drop events are consumed (true) whether accepted or refused; all other events take
    // the base class's path.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (ListSourceOf(drag->mimeData()).IsEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const TListSource source = ListSourceOf(drop->mimeData());
        if (source.IsEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Only a non-empty source reaches the callback.
        dropped_(source);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
