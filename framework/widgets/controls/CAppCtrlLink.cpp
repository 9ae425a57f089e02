/*
 * Passes a control's changes to its link and answers the read-only message by enabling or
 * disabling the widget.
 */
#include "CAppCtrlLink.h"

#include "CAppCtrlMessages.h"
#include "CAppLnkWnd.h"

#include <QWidget>

namespace kel::widgets {

int CtrlLink::ReportChange()
{
    // Without a link the change counts as accepted; callers take 0 as a refusal.
    return m_pLink ? m_pLink->OnChange(m_nCtrlId) : 1;
}

bool CtrlLink::LinkActivating() const
{
    return m_pLink && m_pLink->IsFlagsEnable(CAppLnkWnd::FLAG_ACTIVATING);
}

bool AnswerReadOnly(QWidget* self, QEvent* event)
{
    quintptr readOnly = 0;
    if (!IsCtrlMessage(event, wmReadOnly, readOnly))
        return false;
    self->setEnabled(readOnly == 0);
    static_cast<CAppCtrlEvent*>(event)->SetResult(0);
    return true;
}

} // namespace kel::widgets
