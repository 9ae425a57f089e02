#pragma once
// The framework's registered control messages: Qt event types registered
// once when the library loads, so that every library of the process sees
// the same numbers. A control answers one in its event handler and may
// leave a result in it, as a sent message returned one.

#include "KORVO_Kel_export.h"

#include <QEvent>

class QObject;

// The link starts filling the controls of a view (and ends it).
KORVO_KEL_EXPORT extern const int wmCtrlBeginActivate;
KORVO_KEL_EXPORT extern const int wmCtrlEndActivate;
// The sheet locks (1) or unlocks (0) its closing buttons.
KORVO_KEL_EXPORT extern const int wmOnError;
// A control becomes read-only (1) or editable (0).
KORVO_KEL_EXPORT extern const int wmReadOnly;

class KORVO_KEL_EXPORT CAppCtrlEvent : public QEvent
{
public:
    CAppCtrlEvent(int type, quintptr wParam);
    ~CAppCtrlEvent() override;

    quintptr GetWParam() const { return m_wParam; }
    qintptr GetResult() const { return m_result; }
    void SetResult(qintptr result) { m_result = result; }

private:
    quintptr m_wParam;
    qintptr m_result = 0;
};

namespace kel::widgets {

// Delivers the message to the object at once and gives its result (0 for
// a null object or an unanswered message).
KORVO_KEL_EXPORT qintptr SendCtrlMessage(QObject* target, int type, quintptr wParam);

// The message's first parameter when the event is that registered message.
KORVO_KEL_EXPORT bool IsCtrlMessage(const QEvent* event, int type, quintptr& wParam);

} // namespace kel::widgets
