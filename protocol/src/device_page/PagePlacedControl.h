#pragma once
// A control put on a page at its place, named by its control id as the
// pages look their controls up.

#include <QRect>
#include <QString>
#include <QWidget>

template <typename T> T* PlacePageControl(T* widget, QWidget* page, unsigned id, const QRect& rect)
{
    widget->setParent(page);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(rect);
    return widget;
}
