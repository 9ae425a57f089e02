#pragma once
// The dialog items the online pages' templates make themselves (the
// framework's builder has no radio button, check box or page list): the
// widget with its control id as its name, in its place on the page.

#include <QRect>
#include <QString>
#include <QWidget>

template <typename T> T* PlaceOnlinePageItem(T* widget, QWidget* page, unsigned id, const QRect& rect)
{
    widget->setParent(page);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(rect);
    return widget;
}
