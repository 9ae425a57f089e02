/*
 * Maps an unsigned range onto the int positions of a Qt slider, turned round: position 0 is the
 * maximum and position m_nSpan the minimum. GetValue and SetValue both reckon with what StoreRange
 * worked out, so Qt's range has to be set from the same span.
 */
#include "CAppCtrlSlider.h"

#include "CAppEmptyProfile.h"
#include "CAppLnkWnd.h"

namespace {
constexpr quint32 kWidestSpan = 0x7FFFFFFF;
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlSlider)

CAppCtrlSlider::CAppCtrlSlider(quint32 minimum, quint32 maximum, int) : QSlider(Qt::Vertical)
{
    // Position 0 at the top, as the value's maximum.
    setInvertedAppearance(true);
    setInvertedControls(true);
    StoreRange(minimum, maximum);
    // Every user move but the end of a drag is a change.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        if (CAppLnkWnd* link = GetLink())
            link->OnUserChange(GetCtrlId());
    });
}

CAppCtrlSlider::~CAppCtrlSlider() = default;

void CAppCtrlSlider::StoreRange(quint32 minimum, quint32 maximum)
{
    m_nMin = minimum;
    m_nBase = minimum;
    m_nMax = maximum;
    // From 10 to 110 the span is 100. From 0 to 0xFFFFFFFF it is halved to 0x7FFFFFFF, the largest
    // int.
    const quint32 difference = maximum - minimum;
    m_bHalved = difference > kWidestSpan ? 1 : 0;
    m_nSpan = m_bHalved ? difference / 2 : difference;
}

int CAppCtrlSlider::SetLimit(quint32 start, quint32 end, int isSigned)
{
    const bool inverted = isSigned ? static_cast<qint32>(end) < static_cast<qint32>(start) : end < start;
    if (inverted)
        return 0;
    StoreRange(start, end);
    setRange(0, static_cast<int>(m_nSpan));
    return 1;
}

quint32 CAppCtrlSlider::GetValue() const
{
    const quint32 position = static_cast<quint32>(sliderPosition());
    // Halving drops the odd unit, so the ends are given exactly: here the formula would yield
    // 0xFFFFFFFE for a maximum of 0xFFFFFFFF.
    if (m_bHalved && position == 0)
        return m_nMax;
    if (m_bHalved && position == m_nSpan)
        return m_nMin;
    return ((m_nSpan - position) << m_bHalved) + m_nBase;
}

void CAppCtrlSlider::SetValue(quint32 value)
{
    // With 10 to 110, value 30 gives position 100 - 20 = 80.
    setSliderPosition(static_cast<int>(m_nSpan - ((value - m_nBase) >> m_bHalved)));
}

void CAppCtrlSlider::PreSubclassWindow()
{
    setRange(0, static_cast<int>(m_nSpan));
    RecordCtrlId(this);
}

bool CAppCtrlSlider::event(QEvent* event)
{
    return kel::widgets::AnswerReadOnly(this, event) || QSlider::event(event);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlSlider)
