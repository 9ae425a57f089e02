#pragma once
// A view of a link: one page window with the controls registered on it and
// the exchangers that copy parameters into those controls and back. The
// exchanger kinds build on RuleExchData.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class CAppParam;

namespace CAppToolsLnk {

// Joins one control to one parameter.
class KORVO_KEL_EXPORT RuleExchData : public CAppRule
{
public:
    RuleExchData();
    ~RuleExchData() override;

    // Parameter to control at each activation, control to parameter when
    // the page is left; 1 here.
    virtual int ParamToCtrl();
    virtual int CtrlToParam();
    // Binds the parameter; the kinds check its class. Binds nothing here.
    virtual void SetParam(CAppParam* param);
};

class KORVO_KEL_EXPORT View
{
public:
    // A null window raises "Bad pointer".
    explicit View(QWidget* pageWindow);
    // Deletes the controls that still exist, then the exchangers.
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    QWidget* GetCtrlParent() const { return m_pWnd; }
    // The view owns each control it is given (null raises "Bad pointer").
    void AddCtrlChild(QWidget* control);
    // An index past the end raises std::invalid_argument. A control whose
    // window went away with its page is null.
    QWidget* GetCtrlChildAt(unsigned index) const;
    unsigned GetCtrlChildCount() const { return static_cast<unsigned>(m_Ctrls.size()); }
    // True when the widget is one of the view's controls.
    bool HasCtrlChild(const QWidget* control) const;
    void AddExchData(RuleExchData* exchanger);
    RuleExchData* GetExchDataAt(unsigned index) const;
    unsigned GetExchDataCount() const { return static_cast<unsigned>(m_ExchData.size()); }

private:
    QPointer<QWidget> m_pWnd;
    std::vector<std::unique_ptr<RuleExchData>> m_ExchData;
    std::vector<QPointer<QWidget>> m_Ctrls;
};

} // namespace CAppToolsLnk
