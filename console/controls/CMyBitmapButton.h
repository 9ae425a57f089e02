#pragma once
// The bitmap button of the workspace bar: a flat button that shows a picture.

#include <QToolButton>

class CMyBitmapButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CMyBitmapButton(QWidget* parent = nullptr) : QToolButton(parent) { setAutoRaise(true); }
};
