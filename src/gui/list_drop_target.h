#pragma once

#include "gui/list_source.h"

#include <QObject>

#include <functional>

// Takes what is dropped on the widgets it watches (files, links, text) as a
// reading list and hands it on, instead of the widget's own handling (the
// memo would insert a dropped text where it lands).
class TListDropTarget final : public QObject
{
public:
    using TDropped = std::function<void(const TListSource&)>;

    TListDropTarget(QObject* parent, TDropped dropped);

    // Watches the widget, which from now on accepts drops.
    void Watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDropped dropped_;
};
