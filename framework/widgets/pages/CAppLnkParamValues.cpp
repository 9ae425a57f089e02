/*
 * Edits one parameter's value on each of four pages: a number, a text, a single choice or a
 * multiple choice. The pages run through the same steps: initialisation attaches controls to the
 * ids of the dialog template, activation copies the parameter into them, and leaving asks the
 * validity rule and then writes back. Until then a change lives in the controls alone. Controls
 * are fetched by id, so they must be attached before activation; kValueId is the value control on
 * all four pages, but its class differs, and each GetCtrl must ask for the class that page
 * attached.
 */
#include "CAppLnkParamValues.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlList.h"
#include "CAppCtrlStatic.h"
#include "CAppEmptyProfile.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppRuleCheckParam.h"
#include "CAppTools.h"
#include "CAppVariantLimits.h"
#include "KelTranslate.h"

#include <QPushButton>

namespace {

constexpr unsigned kValueId = 13605;
constexpr unsigned kValuesDefaultId = 13501;
constexpr unsigned kMaximumId = 13521;
constexpr unsigned kMinimumId = 13522;
constexpr unsigned kUnitId = 13525;
constexpr unsigned kValuesValueText = 13509;
constexpr quint32 kValuesParamReadOnly = 0x2;

// The enumerators index ValuesToolTip::textIds, so their order must match the columns of
// kValuesToolTips.
enum Page { NUMERIC, STRING, SINGLE, MULTI };

// The tooltips by control id; 0 where a page shows none.
struct ValuesToolTip
{
    unsigned controlId;
    unsigned textIds[4];
};
// Columns are numeric, string, single and multiple choice: kValueId on the multiple-choice page
// gives 57745, while kMaximumId on the string page gives 0 and so an empty tooltip.
constexpr ValuesToolTip kValuesToolTips[] = {
    {kValuesDefaultId, {57741, 0, 57741, 57741}},
    {13515, {57738, 57738, 57738, 57738}},
    {13516, {57737, 57737, 57737, 57737}},
    {kMaximumId, {57767, 0, 0, 0}},
    {kMinimumId, {57768, 0, 0, 0}},
    {kValueId, {57769, 57770, 57744, 57745}},
};

QString valuesToolTipOf(unsigned controlId, Page page)
{
    for (const ValuesToolTip& tip : kValuesToolTips) {
        if (tip.controlId == controlId && tip.textIds[page])
            return CAppTools::LoadStringW(tip.textIds[page]);
    }
    return QString();
}

// Registers the control under its id, links it to the page and hands it back with its own type, so
// a caller can go on configuring it in the same expression.
template <typename Control> Control* addLinked(CAppLnkWnd& link, unsigned controlId, Control* control)
{
    link._AddCtrl(controlId, control);
    control->SetLink(&link);
    return control;
}

bool readOnly(CAppLnkWnd& link)
{
    // Either side is enough: a page opened read-only, or a parameter that carries the flag itself.
    // The exits test this first, so nothing is written back in that state.
    return link.IsFlagsEnable(CAppLnkWnd::FLAG_READ_ONLY) ||
           link.GetUserParam()->IsFlagsEnable(kValuesParamReadOnly);
}

// A variant as text; empty when it has none.
QString textOf(const CAppVariant& value)
{
    return value.IsEmpty() ? QString() : value.ToString();
}

// The validity rule's word on a value: false when it refuses.
bool valueAccepted(CAppLnkWnd& link, const CAppVariant& value)
{
    // Without a rule any value passes.
    return !link.GetRuleValid() || link.GetRuleValid()->IsValueValid(value);
}

// The choice pages' list (without option button) and Default button.
CAppCtrlList* addChoiceControls(CAppLnkWnd& link, const QString& column)
{
    auto* list = addLinked(link, kValueId, new CAppCtrlList(0));
    list->AddColumn(column);
    addLinked(link, kValuesDefaultId, new CAppCtrlButton);
    return list;
}

// The choice pages' activation up to the rows: the list (emptied), the
// read-only state and the description.
CAppCtrlList* emptiedChoiceList(CAppLnkWnd& link, CAppParam* choice)
{
    CAppCtrlList* list = nullptr;
    link.GetCtrl(kValueId, list);
    CAppCtrlButton* button = nullptr;
    link.GetCtrl(kValuesDefaultId, button);
    if (readOnly(link))
        link.DisableAllCtrl(1);
    link.SetDescription(choice);
    // The rows are added one by one after this, so a second activation would show the entries
    // twice if the old ones stayed.
    list->RemoveAll();
    return list;
}

} // namespace

// The numeric page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamNumeric, CAppLnkSheet)

CAppLnkParamNumeric::CAppLnkParamNumeric() = default;

CAppLnkParamNumeric::~CAppLnkParamNumeric() = default;

void CAppLnkParamNumeric::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamNumeric::OnUserInit()
{
    // These three only display text; activation writes to them by id.
    for (unsigned id : {kMaximumId, kMinimumId, kUnitId})
        addLinked(*this, id, new CAppCtrlStatic);
    addLinked(*this, kValueId, new CAppCtrlEditNumeric(1, 255));
    addLinked(*this, kValuesDefaultId, new CAppCtrlButton);
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamNumeric::OnUserActive()
{
    CAppCtrlEditNumeric* edit = nullptr;
    GetCtrl(kValueId, edit);
    CAppCtrlButton* button = nullptr;
    GetCtrl(kValuesDefaultId, button);
    auto* numeric = GetUserParamAs<CAppParamNumeric>();
    if (readOnly(*this))
        DisableAllCtrl(1);
    SetDescription(numeric);
    // A limit the parameter doesn't have is shown as an empty text.
    SetWindowTextW(kMinimumId, textOf(numeric->GetMinValue()));
    SetWindowTextW(kMaximumId, textOf(numeric->GetMaxValue()));
    SetWindowTextW(kUnitId, numeric->GetUnit(GetResources()));
    const CAppVariant defaultValue = numeric->GetDefaultValue();
    // The button's caption is the default value itself: with a default of 50 it reads 50.
    button->setText(textOf(defaultValue));
    edit->SetValue(numeric->GetVariant());
    edit->SetValideBase(static_cast<int>(numeric->GetAllowedBases(GetResources())));
    edit->SetBase(numeric->GetBase(GetResources()));
    // Without a default there is nothing to restore. This comes after the read-only step and only
    // ever disables, so it can't undo that one.
    if (defaultValue.IsEmpty())
        button->setEnabled(false);
}

int CAppLnkParamNumeric::OnUserChange(unsigned controlId)
{
    auto* numeric = GetUserParamAs<CAppParamNumeric>();
    CAppCtrlEditNumeric* edit = nullptr;
    GetCtrl(kValueId, edit);
    if (controlId == kValuesDefaultId) {
        // Changes the edit alone; the parameter keeps its value until the page is left.
        edit->SetValue(numeric->GetDefaultValue());
        return 1;
    }
    if (controlId != kValueId)
        return 1;
    try {
        // With limits of 0 and 100, typing 150 answers 0 and typing 50 answers 1. The limits are
        // read from the parameter at each change.
        return kel::widgets::IsOutsideLimits(edit->GetValue(), numeric->GetMinValue(), numeric->GetMaxValue())
                   ? 0
                   : 1;
    } catch (...) {
        return 0; // limits that make no value of the edit's type bound nothing it could hold
    }
}

int CAppLnkParamNumeric::OnUserExit()
{
    if (readOnly(*this))
        return 1;
    auto* numeric = GetUserParamAs<CAppParamNumeric>();
    CAppCtrlEditNumeric* edit = nullptr;
    GetCtrl(kValueId, edit);
    const CAppVariant value = edit->GetValue();
    // On a refusal the page stays open with the text selected for retyping, and neither the value
    // nor the base has been stored.
    if (!valueAccepted(*this, value)) {
        edit->setFocus();
        edit->selectAll();
        return 0;
    }
    numeric->SetVariant(value);
    // The base the user picked is kept with the parameter, so the next activation shows the number
    // in it again.
    numeric->SetBase(static_cast<CAppTools::EN_BASE>(edit->GetBase()), GetResources());
    return 1;
}

QString CAppLnkParamNumeric::OnUserToolTips(unsigned controlId)
{
    return valuesToolTipOf(controlId, NUMERIC);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamNumeric)

// The string page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamString, CAppLnkSheet)

CAppLnkParamString::CAppLnkParamString() = default;

CAppLnkParamString::~CAppLnkParamString() = default;

void CAppLnkParamString::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamString::OnUserInit()
{
    // The text limit is read from the parameter once, when the control is built, so the parameter
    // must be set before initialisation.
    addLinked(*this, kValueId, new CAppCtrlEditString(GetUserParamAs<CAppParamValue>()->GetTextLimit()));
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamString::OnUserActive()
{
    auto* value = GetUserParamAs<CAppParamValue>();
    CAppCtrlEditString* edit = nullptr;
    GetCtrl(kValueId, edit);
    edit->SetValue(textOf(value->GetVariant()));
    SetDescription(value);
    if (readOnly(*this))
        DisableAllCtrl(1);
}

int CAppLnkParamString::OnUserExit()
{
    if (readOnly(*this))
        return 1;
    CAppCtrlEditString* edit = nullptr;
    GetCtrl(kValueId, edit);
    CAppVariant text;
    // The rule and the parameter both receive the input as a text variant, with no conversion on
    // the way.
    text.AssignString(edit->GetValue());
    if (!valueAccepted(*this, text)) {
        edit->setFocus();
        edit->selectAll();
        return 0;
    }
    GetUserParamAs<CAppParamValue>()->SetVariant(text);
    return 1;
}

QString CAppLnkParamString::OnUserToolTips(unsigned controlId)
{
    return valuesToolTipOf(controlId, STRING);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamString)

// The single-choice page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamEnumSingle, CAppLnkSheet)

CAppLnkParamEnumSingle::CAppLnkParamEnumSingle() = default;

CAppLnkParamEnumSingle::~CAppLnkParamEnumSingle() = default;

void CAppLnkParamEnumSingle::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamEnumSingle::OnUserInit()
{
    GetUserParamAs<CAppParamEnumSingle>();
    // Select mode: the current row is the choice. The multiple-choice page uses check mode on the
    // same kind of list.
    addChoiceControls(*this, KelTranslate(QStringLiteral("Name")))->SetModeSelect(1);
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamEnumSingle::OnUserActive()
{
    auto* choice = GetUserParamAs<CAppParamEnumSingle>();
    CAppCtrlList* list = emptiedChoiceList(*this, choice);
    for (unsigned i = 0; i < choice->GetCount(); ++i) {
        quint32 value = 0;
        QString text;
        choice->GetEntry(i, value, text);
        // The row carries the entry's value, not its index, and OnUserExit reads that back. If the
        // second entry has the value 5, choosing row 1 stores 5.
        list->AddItem(value, text, 0);
    }
    // Rows are added in entry order, so the parameter's current index is also the row number.
    list->SetCurrentItem(choice->GetCurrentIndex());
}

int CAppLnkParamEnumSingle::OnUserChange(unsigned controlId)
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kValueId, list);
    if (controlId == kValuesDefaultId) {
        // The default is given as an entry index, which works as a row for the same reason as in
        // OnUserActive.
        list->SetCurrentItem(GetUserParamAs<CAppParamEnumSingle>()->GetDefaultIndex());
        return OnExit();
    }
    if (controlId == kValueId && list->GetOnChangeType() == OPERATION_PROPERTIES)
        EndDialog(1);
    return 1;
}

int CAppLnkParamEnumSingle::OnUserExit()
{
    if (readOnly(*this))
        return 1;
    CAppCtrlList* list = nullptr;
    GetCtrl(kValueId, list);
    // Row -1 stands for the current row, so this is the value that activation attached to the
    // chosen entry.
    const CAppVariant value(static_cast<quint32>(list->GetValue(-1)));
    if (!valueAccepted(*this, value))
        return 0;
    GetUserParamAs<CAppParamEnumSingle>()->SetVariant(value);
    return 1;
}

QString CAppLnkParamEnumSingle::OnUserToolTips(unsigned controlId)
{
    return valuesToolTipOf(controlId, SINGLE);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamEnumSingle)

// The multiple-choice page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamEnumMulti, CAppLnkSheet)

CAppLnkParamEnumMulti::CAppLnkParamEnumMulti() = default;

CAppLnkParamEnumMulti::~CAppLnkParamEnumMulti() = default;

void CAppLnkParamEnumMulti::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamEnumMulti::OnUserInit()
{
    GetUserParamAs<CAppParamEnumMulti>();
    addChoiceControls(*this, CAppTools::LoadStringW(kValuesValueText))->SetModeCheck(1);
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamEnumMulti::OnUserActive()
{
    auto* choice = GetUserParamAs<CAppParamEnumMulti>();
    CAppCtrlList* list = emptiedChoiceList(*this, choice);
    for (unsigned i = 0; i < choice->GetCount(); ++i) {
        quint32 defaultCount = 0;
        quint32 number = 0;
        quint32 value = 0;
        QString text;
        choice->GetEntry(i, defaultCount, number, value, text);
        // The entry's number serves both as the row's value and as its image, so the tick on show
        // matches what OnUserExit will read. The entry's value itself isn't used on this page.
        list->AddItem(number, text, static_cast<int>(number));
    }
    // Where the numeric page disables its button for want of a default, this one hides it.
    if (choice->GetDefaultSizeValue() == 0)
        ShowWindow(kValuesDefaultId, 0);
}

int CAppLnkParamEnumMulti::OnUserChange(unsigned controlId)
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kValueId, list);
    if (controlId == kValuesDefaultId) {
        auto* choice = GetUserParamAs<CAppParamEnumMulti>();
        // Covers the whole list: an entry outside the default gets its count of 0 and so loses its
        // tick.
        for (unsigned i = 0; i < choice->GetCount(); ++i) {
            quint32 defaultCount = 0;
            quint32 number = 0;
            quint32 value = 0;
            QString text;
            choice->GetEntry(i, defaultCount, number, value, text);
            list->SetValue(defaultCount, static_cast<int>(i));
            // Value and image are set together, as in OnUserActive, to keep the tick in step with
            // the number.
            list->SetImageIndex(defaultCount, static_cast<int>(i));
        }
        return OnExit();
    }
    // Row -1 below means the current row, so there must be one. The exclusive or swaps 0 and 1 and
    // leaves the other bits alone.
    if (controlId == kValueId && list->GetOnChangeType() == OPERATION_PROPERTIES &&
        list->GetCurrentItem() >= 0)
        list->SetValue(list->GetValue(-1) ^ 1u, -1);
    return 1;
}

int CAppLnkParamEnumMulti::OnUserExit()
{
    if (readOnly(*this))
        return 1;
    auto* choice = GetUserParamAs<CAppParamEnumMulti>();
    CAppCtrlList* list = nullptr;
    GetCtrl(kValueId, list);
    // The numbers are gathered first and judged as a whole, so a refusal leaves the parameter
    // untouched instead of half changed. An entry with no row in the list counts as 0.
    QList<quint32> numbers;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        numbers.append(static_cast<int>(i) < list->GetCount()
                           ? static_cast<quint32>(list->GetValue(static_cast<int>(i)))
                           : 0u);
    // This rule call takes the full set of numbers, which lets it refuse a combination whose
    // single entries would each pass.
    if (GetRuleValid() && !GetRuleValid()->IsEnumMultiValid(numbers))
        return 0;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        choice->SetNumber(i, numbers.at(static_cast<qsizetype>(i)));
    return 1;
}

QString CAppLnkParamEnumMulti::OnUserToolTips(unsigned controlId)
{
    return valuesToolTipOf(controlId, MULTI);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamEnumMulti)
