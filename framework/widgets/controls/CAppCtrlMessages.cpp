/*
 * Registers the control messages as Qt event types and sends them synchronously: the receiver has
 * handled the event when sendEvent returns, so its result can be read from an event on the
 * sender's stack.
 */
#include "CAppCtrlMessages.h"

#include <QCoreApplication>
#include <QObject>

const int wmCtrlBeginActivate = QEvent::registerEventType();
const int wmCtrlEndActivate = QEvent::registerEventType();
const int wmOnError = QEvent::registerEventType();
const int wmReadOnly = QEvent::registerEventType();

CAppCtrlEvent::CAppCtrlEvent(int type, quintptr wParam)
    : QEvent(static_cast<QEvent::Type>(type)), m_wParam(wParam)
{
}

CAppCtrlEvent::~CAppCtrlEvent() = default;

namespace kel::widgets {

qintptr SendCtrlMessage(QObject* target, int type, quintptr wParam)
{
    if (!target)
        return 0;
    CAppCtrlEvent event(type, wParam);
    QCoreApplication::sendEvent(target, &event);
    return event.GetResult();
}

bool IsCtrlMessage(const QEvent* event, int type, quintptr& wParam)
{
    // Only this match makes the cast below valid; without it wParam is left untouched.
    if (!event || event->type() != type)
        return false;
    wParam = static_cast<const CAppCtrlEvent*>(event)->GetWParam();
    return true;
}

} // namespace kel::widgets
