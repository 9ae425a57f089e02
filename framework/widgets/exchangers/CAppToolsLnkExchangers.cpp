/*
 * Carries choices, numbers and groups between parameters and check boxes, combo boxes and lists.
 * SetParam comes first, ParamToCtrl then fills the control, and CtrlToParam writes the user's
 * choice back. Combo boxes for choices are matched by position, while those for numbers hold the
 * number as item data, so their positions may differ from the values. The unique number kind also
 * looks through neighbouring groups, so that it offers only numbers not yet taken there.
 */
#include "CAppToolsLnkExchangers.h"

#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlList.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppVariant.h"

namespace CAppToolsLnk {

namespace {

// No combo box is filled with more numbers than this.
constexpr quint32 kMostNumbers = 65536;

// Pads to three digits and cuts nothing off: 7 gives "007" and 1234 gives "1234".
QString NumberText(quint32 number)
{
    return QString::asprintf("%03u", number);
}

// The range's bounds as unsigned 32-bit numbers; false for a parameter
// with no numeric range.
bool NumericRange(CAppParam* param, quint32& minimum, quint32& maximum)
{
    auto* numeric = dynamic_cast<CAppParamNumeric*>(param);
    // The bounds are left untouched here, so callers preset them.
    if (!numeric)
        return false;
    minimum = numeric->GetMinValue().ToULong();
    maximum = numeric->GetMaxValue().ToULong();
    return true;
}

// Selects the first item holding data, otherwise the item at position fallback. A fallback of -1,
// or one past the last item, selects nothing.
void SelectItemWithData(CAppCtrlCombo* combo, quint32 data, int fallback)
{
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (combo->GetValue(i) == data) {
            combo->SetCurrentItem(static_cast<unsigned>(i));
            return;
        }
    }
    if (fallback >= 0 && fallback < combo->GetCount())
        combo->SetCurrentItem(static_cast<unsigned>(fallback));
}

} // namespace

// Check box.

CheckExchEnumSingle::CheckExchEnumSingle(CAppCtrlCheck* control) : ParamExch(control) {}

CheckExchEnumSingle::~CheckExchEnumSingle() = default;

void CheckExchEnumSingle::SetParam(CAppParam* param)
{
    BindParam(param);
}

int CheckExchEnumSingle::ParamToCtrl()
{
    m_pCtrl->SetValue(BoundParam()->GetVariant().ToULong());
    return 1;
}

int CheckExchEnumSingle::CtrlToParam()
{
    BoundParam()->SetVariant(CAppVariant(static_cast<quint32>(m_pCtrl->GetValue())));
    return 1;
}

// Choice in a combo box.

ComboExchEnumSingle::ComboExchEnumSingle(CAppCtrlCombo* control) : ParamExch(control) {}

ComboExchEnumSingle::~ComboExchEnumSingle() = default;

void ComboExchEnumSingle::SetParam(CAppParam* param)
{
    BindParam(param);
}

int ComboExchEnumSingle::ParamToCtrl()
{
    CAppParamEnumSingle* choice = BoundParam();
    m_pCtrl->RemoveAll();
    for (unsigned i = 0; i < choice->GetCount(); ++i) {
        quint32 value = 0;
        QString text;
        choice->GetEntry(i, value, text);
        m_pCtrl->AddItem(i, text);
    }
    // The parameter may have no valid current entry; then no item is selected here.
    if (choice->GetCurrentIndex() < choice->GetCount())
        m_pCtrl->SetCurrentItem(choice->GetCurrentIndex());
    return 1;
}

int ComboExchEnumSingle::CtrlToParam()
{
    CAppParamEnumSingle* choice = BoundParam();
    const int index = m_pCtrl->GetCurrentItem();
    // Without a usable selection the parameter keeps its value, and the exchange still counts as
    // done.
    if (index < 0 || static_cast<unsigned>(index) >= choice->GetCount())
        return 1;
    quint32 value = 0;
    QString text;
    choice->GetEntry(static_cast<unsigned>(index), value, text);
    // The entry's value is stored, not its position: with entries of value 10 and 20, choosing the
    // second writes 20.
    choice->SetValueFromDword(value);
    return 1;
}

// Number range in a combo box.

ComboExchNumeric::ComboExchNumeric(CAppCtrlCombo* control) : ParamExch(control) {}

ComboExchNumeric::~ComboExchNumeric() = default;

void ComboExchNumeric::SetParam(CAppParam* param)
{
    BindParam(param);
}

int ComboExchNumeric::ParamToCtrl()
{
    CAppParamNumeric* numeric = BoundParam();
    m_pCtrl->RemoveAll();
    quint32 minimum = 0;
    quint32 maximum = 0;
    NumericRange(numeric, minimum, maximum);
    // The order test comes first because the unsigned difference would wrap: 5 - 10 gives
    // 4294967291. A range that fails either test leaves the combo box empty.
    if (maximum < minimum || maximum - minimum > kMostNumbers)
        return 1;
    for (quint32 number = minimum; number < maximum; ++number)
        m_pCtrl->AddItem(number, NumberText(number));
    quint32 current = 0;
    numeric->GetValueAsDword(current);
    SelectItemWithData(m_pCtrl, current, -1);
    return 1;
}

int ComboExchNumeric::CtrlToParam()
{
    CAppParamNumeric* numeric = BoundParam();
    // The item data is the number: index and number differ when the
    // minimum is above 0.
    const int index = m_pCtrl->GetCurrentItem();
    if (index >= 0)
        numeric->SetValueFromDword(m_pCtrl->GetValue(index));
    return 1;
}

// Unique number in a combo box.

ComboExchUniqueNum::ComboExchUniqueNum(CAppCtrlCombo* control) : ParamExch(control) {}

ComboExchUniqueNum::~ComboExchUniqueNum() = default;

void ComboExchUniqueNum::SetParam(CAppParam* param)
{
    m_pParam = param;
}

// Fills used with one byte per number of the range, 1 where a group under the grandparent has that
// number under the same key. For a range of 1 to 5 with 2 and 4 taken, the bytes are 0, 1, 0, 1,
// 0. When there is no grandparent or no usable range, used stays empty and the result is 0.
int ComboExchUniqueNum::GetValues(QByteArray& used)
{
    used.clear();
    quint32 minimum = 0;
    quint32 maximum = 0;
    if (!m_pParam || !m_pParam->GetParent() || !m_pParam->GetParent()->GetParent())
        return 0;
    if (!NumericRange(m_pParam, minimum, maximum) || maximum < minimum || maximum - minimum >= kMostNumbers)
        return 0;
    const QString key = m_pParam->GetKey();
    used = QByteArray(static_cast<int>(maximum - minimum + 1), '\0');
    const CAppParamGroup* grandparent = m_pParam->GetParent()->GetParent();
    for (CAppKeyPosition position = grandparent->GetStartPosition(); position;) {
        CAppParam* sibling = grandparent->GetNextPtr(position);
        CAppParamGroup* group = sibling ? sibling->GetGroup() : nullptr;
        CAppParam* found = nullptr;
        // Children that are no groups, or that lack the key, take up no number.
        if (!group || !group->GetAt<CAppParam>(key, found) || !found)
            continue;
        quint32 value = 0;
        found->GetValueAsDword(value);
        // Numbers outside the range are ignored, which also keeps the index inside the array.
        if (value >= minimum && value <= maximum)
            used[static_cast<int>(value - minimum)] = 1;
    }
    return 1;
}

int ComboExchUniqueNum::ParamToCtrl()
{
    m_pCtrl->RemoveAll();
    QByteArray used;
    if (!GetValues(used))
        return 0;
    quint32 minimum = 0;
    quint32 maximum = 0;
    NumericRange(m_pParam, minimum, maximum);
    quint32 current = 0;
    m_pParam->GetValueAsDword(current);
    for (int i = 0; i < used.size(); ++i) {
        const quint32 number = minimum + static_cast<quint32>(i);
        // The parameter's own number may be flagged by the walk as well, so it is let through.
        // With 2 and 4 taken in 1 to 5 and 2 as its own, the box offers 1, 2, 3 and 5.
        if (used.at(i) == 0 || number == current)
            m_pCtrl->AddItem(number, NumberText(number));
    }
    // If the current number is not among the items, the first one offered is selected. The
    // parameter changes only in CtrlToParam.
    SelectItemWithData(m_pCtrl, current, 0);
    return 1;
}

int ComboExchUniqueNum::CtrlToParam()
{
    if (!m_pParam)
        return 1;
    const int index = m_pCtrl->GetCurrentItem();
    // With nothing selected 0 is stored, whereas ComboExchNumeric leaves its parameter alone.
    m_pParam->SetValueFromDword(index >= 0 ? m_pCtrl->GetValue(index) : 0);
    return 1;
}

ListExchGroup::ListExchGroup(CAppCtrlList* control) : ParamExch(control) {}

ListExchGroup::~ListExchGroup() = default;

void ListExchGroup::SetParam(CAppParam* param)
{
    // Binds the group obtained from the parameter; a null parameter and one that yields no group
    // both fail here.
    m_pParam = Required(Required(param)->GetGroup());
}

int ListExchGroup::ParamToCtrl()
{
    // The control's link does the filling, so it has to be set before the first activation.
    Required(m_pCtrl->GetLink())->SetValue(m_pCtrl, BoundParam(), nullptr, QString());
    return 1;
}

} // namespace CAppToolsLnk
