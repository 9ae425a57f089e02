/*
 * Finds page children by an id written as decimal text in objectName, and swaps a placeholder item
 * for a real control. SubclassDlgItem first copies the item's state to the control and gives it
 * the item's place in the layout and the tab order, then deletes the item and calls
 * PreSubclassWindow last. Window texts go through whichever the widget has: the text property,
 * plainText or the window title.
 */
#include "CAppWndTools.h"

#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace kel::widgets {

QWidget* GetDlgItem(QWidget* page, unsigned controlId)
{
    return page ? page->findChild<QWidget*>(QString::number(controlId)) : nullptr;
}

unsigned GetDlgCtrlID(const QWidget* widget)
{
    bool ok = false;
    const unsigned id = widget ? widget->objectName().toUInt(&ok) : 0;
    return ok ? id : 0;
}

namespace {

void TakeTextOf(const QWidget* item, QWidget* control)
{
    const QVariant text = item->property("text");
    if (text.isValid())
        SetWindowText(control, text.toString());
    else if (!item->windowTitle().isEmpty())
        SetWindowText(control, item->windowTitle());
}

void TakePlaceInLayout(QWidget* item, QWidget* control)
{
    QWidget* parent = item->parentWidget();
    if (!parent || !parent->layout())
        return;
    // replaceWidget hands back the old layout item, which the caller owns; it is null when no
    // layout held the item, and deleting null does nothing.
    delete parent->layout()->replaceWidget(item, control, Qt::FindChildrenRecursively);
}

} // namespace

bool SubclassDlgItem(QWidget* page, unsigned controlId, QWidget* control)
{
    QWidget* item = GetDlgItem(page, controlId);
    if (!item || !control || item == control)
        return false;
    control->setParent(item->parentWidget());
    control->setObjectName(item->objectName());
    control->setGeometry(item->geometry());
    control->setEnabled(item->isEnabled());
    control->setToolTip(item->toolTip());
    control->setFont(item->font());
    TakeTextOf(item, control);
    TakePlaceInLayout(item, control);
    // Right after the item in the tab order, which then closes over it.
    QWidget::setTabOrder(item, control);
    // setParent has hidden the control, so its visibility is set again. isHidden is asked because
    // isVisible is also false while the page itself is not shown yet.
    control->setVisible(!item->isHidden());
    item->setObjectName(QString());
    delete item;
    if (auto* target = dynamic_cast<SubclassTarget*>(control))
        target->PreSubclassWindow();
    return true;
}

QString GetWindowText(const QWidget* widget)
{
    if (!widget)
        return QString();
    const QVariant text = widget->property("text");
    if (text.isValid())
        return text.toString();
    const QVariant plain = widget->property("plainText");
    return plain.isValid() ? plain.toString() : widget->windowTitle();
}

void SetWindowText(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    if (widget->property("text").isValid())
        widget->setProperty("text", text);
    else if (widget->property("plainText").isValid())
        widget->setProperty("plainText", text);
    else
        widget->setWindowTitle(text);
}

} // namespace kel::widgets
