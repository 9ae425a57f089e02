#pragma once
// The check box of the control family: its state as a number (0 clear,
// 1 checked, 2 indeterminate); a click is reported to the link.

#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QCheckBox>

class CAppResources;

class KORVO_KEL_EXPORT CAppCtrlCheck : public QCheckBox, public kel::widgets::CtrlLink
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlCheck)

public:
    CAppCtrlCheck();
    ~CAppCtrlCheck() override;

    unsigned GetValue() const;
    // 0 clears, 2 makes the box indeterminate, any other value checks it.
    void SetValue(unsigned value);
    void PreSubclassWindow() override;

protected:
    bool event(QEvent* event) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
