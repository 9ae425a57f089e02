#pragma once
// The vertical slider of the control family over an unsigned range: the
// top stands for the maximum, the bottom for the minimum. A range wider
// than 31 bits is halved, each step then standing for 2 units. Each move
// of the user is reported to the link's OnUserChange.

#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QSlider>

class CAppResources;

class KORVO_KEL_EXPORT CAppCtrlSlider : public QSlider, public kel::widgets::CtrlLink
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlSlider)

public:
    // Stores the range without checking it; the window is set up when the
    // control takes its place (the third argument is not used).
    explicit CAppCtrlSlider(quint32 minimum = 0, quint32 maximum = 0, int unused = 0);
    ~CAppCtrlSlider() override;

    // 0 (nothing changed) when end < start, compared signed when isSigned.
    int SetLimit(quint32 start, quint32 end, int isSigned);
    quint32 GetValue() const;
    void SetValue(quint32 value);
    void PreSubclassWindow() override;

    quint32 GetMinimum() const { return m_nMin; }
    quint32 GetMaximum() const { return m_nMax; }
    quint32 GetSpan() const { return m_nSpan; }
    int IsHalved() const { return m_bHalved; }

protected:
    bool event(QEvent* event) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    void StoreRange(quint32 minimum, quint32 maximum);

    quint32 m_nMin = 0;
    quint32 m_nMax = 0;
    quint32 m_nSpan = 0;
    int m_bHalved = 0;
    quint32 m_nBase = 0;
};
