/*
 * Maps the check state to the numbers 0, 1 and 2 and back, and passes a user's click to the link
 * through ReportChange. The report hangs on clicked, which Qt does not emit for setCheckState, so
 * SetValue reports nothing.
 */
#include "CAppCtrlCheck.h"

#include "CAppEmptyProfile.h"

namespace {
constexpr unsigned kUnchecked = 0;
constexpr unsigned kChecked = 1;
constexpr unsigned kIndeterminate = 2;
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlCheck)

CAppCtrlCheck::CAppCtrlCheck()
{
    connect(this, &QCheckBox::clicked, this, [this] { ReportChange(); });
}

CAppCtrlCheck::~CAppCtrlCheck() = default;

unsigned CAppCtrlCheck::GetValue() const
{
    switch (checkState()) {
    case Qt::Unchecked:
        return kUnchecked;
    case Qt::PartiallyChecked:
        return kIndeterminate;
    case Qt::Checked:
        break;
    }
    return kChecked;
}

void CAppCtrlCheck::SetValue(unsigned value)
{
    if (value == kIndeterminate) {
        // Tristate stays on when a later call stores 0 or 1, so the user's clicks then pass
        // through the indeterminate state too.
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
        return;
    }
    setCheckState(value == kUnchecked ? Qt::Unchecked : Qt::Checked);
}

void CAppCtrlCheck::PreSubclassWindow()
{
    RecordCtrlId(this);
}

bool CAppCtrlCheck::event(QEvent* event)
{
    return kel::widgets::AnswerReadOnly(this, event) || QCheckBox::event(event);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlCheck)
