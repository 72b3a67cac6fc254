#pragma once

#include <QString>
#include <QWidget>

namespace controls {

// Makes widget a control of parent with the control id as its objectName (how dialogs and their layout
// find their controls); gives the widget back.
template <typename T> T* child(QWidget* parent, int id, T* widget) {
    widget->setParent(parent);
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace controls
