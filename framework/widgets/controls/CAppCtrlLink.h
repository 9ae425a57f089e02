#pragma once
// What every control of the framework's family shares: the link it reports
// to (never owned), the control id it reports with (its objectName, taken
// when it takes a dialog item's place or is set up), the change report, and
// the answer to "wmReadOnly".

#include "CAppWndTools.h"
#include "KORVO_Kel_export.h"

class CAppLnkWnd;
class QEvent;
class QWidget;

namespace kel::widgets {

class KORVO_KEL_EXPORT CtrlLink : public SubclassTarget
{
public:
    void SetLink(CAppLnkWnd* link) { m_pLink = link; }
    CAppLnkWnd* GetLink() const { return m_pLink; }
    unsigned GetCtrlId() const { return m_nCtrlId; }

protected:
    CtrlLink() = default;
    ~CtrlLink() = default;

    void RecordCtrlId(const QWidget* self) { m_nCtrlId = GetDlgCtrlID(self); }
    // CAppLnkWnd::OnChange with the id; 1 without a link.
    int ReportChange();
    // 1 while the link fills its page.
    bool LinkActivating() const;

private:
    unsigned m_nCtrlId = 0;
    CAppLnkWnd* m_pLink = nullptr;
};

// Answers "wmReadOnly" by disabling (1) or enabling (0) the window; false
// for any other event.
bool AnswerReadOnly(QWidget* self, QEvent* event);

} // namespace kel::widgets
