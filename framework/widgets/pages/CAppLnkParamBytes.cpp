/*
 * Edits or shows parameters made of bytes: an array as a hex dump, an address in a masked field, a
 * mailbox as header fields with a dump, and a structure as a list beside a dump. The pages follow
 * one course: OnUserInit creates and links the controls, OnUserActive brings them to the
 * parameter's state, and OnUserExit stores the input or returns 0 to refuse. The array and address
 * pages pass their bytes through the page's rule before storing them. The structure page can also
 * write its dump back earlier, when its hex check box is cleared.
 */
#include "CAppLnkParamBytes.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCheck.h"
#include "CAppCtrlEditDump.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlList.h"
#include "CAppCtrlStatic.h"
#include "CAppEmptyProfile.h"
#include "CAppFormat.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamMail.h"
#include "CAppRuleCheckParam.h"
#include "CAppTools.h"
#include "CAppToolsLnkDumpExch.h"

#include <algorithm>

namespace {

constexpr unsigned kDumpEditId = 13605;
constexpr unsigned kBytesDefaultId = 13501;
constexpr unsigned kDefaultLabelId = 13518;
constexpr unsigned kAddressId = 13551;
constexpr unsigned kDescriptionId = 13515;
constexpr unsigned kNameId = 13516;
constexpr quint32 kBytesParamReadOnly = 0x2;
constexpr unsigned kMailDataLength = 1536;

// Registers the control under its id, links it to the page and hands it back in its own type, so
// that the caller can go on setting it up.
template <typename Control> Control* linkedCtrl(CAppLnkWnd& page, unsigned controlId, Control* control)
{
    page._AddCtrl(controlId, control);
    control->SetLink(&page);
    return control;
}

bool isReadOnlyPage(CAppLnkWnd& page)
{
    // Either one is enough: the flag of the page or the bit of the parameter. The page must have a
    // parameter, since it is used without a null check.
    return page.IsFlagsEnable(CAppLnkWnd::FLAG_READ_ONLY) ||
           page.GetUserParam()->IsFlagsEnable(kBytesParamReadOnly);
}

bool bytesAccepted(CAppLnkWnd& page, const QByteArray& bytes)
{
    // A page without a rule accepts any bytes.
    return !page.GetRuleValid() || page.GetRuleValid()->IsDataValid(bytes);
}

QString loadTip(unsigned textId)
{
    return CAppTools::LoadStringW(textId);
}

// The parameter's name and description fields, shared by the array and
// mailbox pages.
QString nameOrDescriptionTip(unsigned controlId)
{
    if (controlId == kDescriptionId)
        return loadTip(57738);
    if (controlId == kNameId)
        return loadTip(57737);
    return QString();
}

// The default bytes as the address reads: each part in the param's format,
// joined by its separator; only as many parts as there are default bytes.
QString defaultAddressText(CAppParamAddress* address, const QByteArray& bytes)
{
    QString format;
    address->GetFormat(format);
    QString separator;
    address->GetSeparator(separator);
    // A part number below 1 counts as one part, and bytes beyond the part number are left out.
    // With four parts, the format "%u" and the separator ".", the two bytes C0 A8 give "192.168".
    const qsizetype parts = std::min<qsizetype>(std::max(address->GetPartNumber(), 1), bytes.size());
    QString text;
    for (qsizetype part = 0; part < parts; ++part) {
        if (part)
            text += separator;
        // The step through quint8 keeps bytes from 0x80 up positive: where char is signed, C0
        // would otherwise become -64 and then a huge unsigned number.
        text += KelFormat(format, static_cast<unsigned>(static_cast<quint8>(bytes.at(part))));
    }
    return text;
}

} // namespace

// The byte-array page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamArray, CAppLnkSheet)

CAppLnkParamArray::CAppLnkParamArray() = default;

CAppLnkParamArray::~CAppLnkParamArray() = default;

void CAppLnkParamArray::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamArray::OnUserInit()
{
    auto* array = GetUserParamAs<CAppParamArray>();
    auto* dump = linkedCtrl(*this, kDumpEditId, new CAppCtrlEditDump(1));
    QByteArray bytes;
    array->GetData(bytes);
    dump->SetData(bytes);
    dump->SetBPR(16);
    dump->SetOptions(1, 1, 0, 0);
    // The dump takes no more bytes than the array can hold.
    dump->SetMaxLength(array->GetMaxSize());
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamArray::OnUserActive()
{
    auto* array = GetUserParamAs<CAppParamArray>();
    SetDescription(array);
    if (isReadOnlyPage(*this))
        DisableAllCtrl(1);
}

int CAppLnkParamArray::OnUserExit()
{
    // A read-only page may be left at once, with nothing read from the dump or stored.
    if (isReadOnlyPage(*this))
        return 1;
    CAppCtrlEditDump* dump = nullptr;
    GetCtrl(kDumpEditId, dump);
    QByteArray bytes;
    dump->GetData(bytes);
    // Refused bytes keep the page open, and the parameter holds its old value because SetData
    // comes only after the check.
    if (!bytesAccepted(*this, bytes))
        return 0;
    GetUserParamAs<CAppParamArray>()->SetData(bytes);
    return 1;
}

QString CAppLnkParamArray::OnUserToolTips(unsigned controlId)
{
    return controlId == kDumpEditId ? loadTip(57743) : nameOrDescriptionTip(controlId);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamArray)

// The address page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamAddress, CAppLnkSheet)

CAppLnkParamAddress::CAppLnkParamAddress() = default;

CAppLnkParamAddress::~CAppLnkParamAddress() = default;

void CAppLnkParamAddress::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamAddress::OnUserInit()
{
    auto* address = GetUserParamAs<CAppParamAddress>();
    QString separator;
    address->GetSeparator(separator);
    QString format;
    address->GetFormat(format);
    // Only the first character of the separator reaches the control; an empty separator is passed
    // as a null character.
    const wchar_t first = separator.isEmpty() ? L'\0' : static_cast<wchar_t>(separator.at(0).unicode());
    linkedCtrl(*this, kAddressId,
               new CAppMaskAddrCtl(static_cast<unsigned>(address->GetPartNumber()), first, format,
                                   static_cast<unsigned>(address->GetMax())));
    linkedCtrl(*this, kBytesDefaultId, new CAppCtrlButton);
    linkedCtrl(*this, kDefaultLabelId, new CAppCtrlStatic);
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamAddress::OnUserActive()
{
    CAppMaskAddrCtl* control = nullptr;
    GetCtrl(kAddressId, control);
    CAppCtrlButton* button = nullptr;
    GetCtrl(kBytesDefaultId, button);
    auto* address = GetUserParamAs<CAppParamAddress>();
    if (isReadOnlyPage(*this))
        DisableAllCtrl(1);
    QByteArray defaults;
    address->GetDefaultValue(defaults);
    // Without a default value the button and its label have no use and are hidden. Otherwise the
    // button's caption is the default address itself.
    if (defaults.isEmpty()) {
        ShowWindow(kBytesDefaultId, 0);
        ShowWindow(kDefaultLabelId, 0);
    } else {
        button->setText(defaultAddressText(address, defaults));
    }
    SetDescription(address);
    // The bytes are loaded here and not in OnUserInit, so each activation shows what the parameter
    // holds at that time.
    QByteArray bytes;
    address->GetData(bytes);
    control->SetData(bytes);
}

int CAppLnkParamAddress::OnUserChange(unsigned controlId)
{
    // The button only fills the control. The parameter changes later, in OnUserExit, if the rule
    // accepts the bytes.
    if (controlId == kBytesDefaultId) {
        CAppMaskAddrCtl* control = nullptr;
        GetCtrl(kAddressId, control);
        QByteArray defaults;
        auto* address = GetUserParamAs<CAppParamAddress>();
        address->GetDefaultValue(defaults);
        if (defaults.size() >= address->GetPartNumber()) // a short default fills no address
            control->SetData(defaults);
    }
    return 1;
}

int CAppLnkParamAddress::OnUserExit()
{
    if (isReadOnlyPage(*this))
        return 1;
    CAppMaskAddrCtl* control = nullptr;
    GetCtrl(kAddressId, control);
    QByteArray bytes;
    // An address the control can't deliver stops the exit before the rule is asked.
    if (!control->GetData(bytes) || !bytesAccepted(*this, bytes))
        return 0;
    GetUserParamAs<CAppParamAddress>()->SetData(bytes);
    return 1;
}

QString CAppLnkParamAddress::OnUserToolTips(unsigned controlId)
{
    if (controlId == kBytesDefaultId)
        return loadTip(57741);
    return controlId == kAddressId ? loadTip(57742) : QString();
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamAddress)

// The mailbox page. Nothing typed is stored, so its edits and dump are
// read-only; the dump's exchanger keeps only the display options.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamMail, CAppLnkSheet)

CAppLnkParamMail::CAppLnkParamMail() = default;

CAppLnkParamMail::~CAppLnkParamMail() = default;

void CAppLnkParamMail::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamMail::OnUserInit()
{
    auto* mail = GetUserParamAs<CAppParamMail>();
    // The header fields use consecutive control ids from kFirstFieldId, in the order of the field
    // numbers; OnUserToolTips relies on the same order.
    for (unsigned field = 0; field < kHeaderFields; ++field) {
        auto* edit = linkedCtrl(*this, kFirstFieldId + field, new CAppCtrlEditNumeric(1, 255));
        edit->SetValue(mail->GetField(field));
        edit->SetValideBase(12);
        SetReadOnly(edit, 1);
    }
    auto* dump = linkedCtrl(*this, kDumpEditId, new CAppCtrlEditDump(1));
    auto* exchanger = new CAppToolsLnk::DumpExchMail(dump);
    exchanger->SetResources(GetResources());
    AddRule(exchanger, mail, QString());
    QByteArray data;
    // The field number after the last header field, kHeaderFields, stands for the mailbox data.
    mail->GetField(kHeaderFields, data);
    dump->SetData(data);
    dump->SetMaxLength(kMailDataLength);
    SetReadOnly(dump, 1);
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamMail::OnUserActive()
{
    auto* mail = GetUserParamAs<CAppParamMail>();
    SetHelpValue(mail->GetHelp());
    SetNameValue(mail->GetName(GetResources()));
}

QString CAppLnkParamMail::OnUserToolTips(unsigned controlId)
{
    if (controlId >= kFirstFieldId && controlId < kFirstFieldId + kHeaderFields)
        return loadTip(57746 + (controlId - kFirstFieldId));
    return controlId == kDumpEditId ? loadTip(57766) : nameOrDescriptionTip(controlId);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamMail)

// The structure page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamStruct, CAppLnkParamList)

CAppLnkParamStruct::CAppLnkParamStruct() = default;

CAppLnkParamStruct::~CAppLnkParamStruct() = default;

void CAppLnkParamStruct::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamStruct::OnUserInit()
{
    // The list page creates the list and its columns first; if it fails, neither the dump nor the
    // exchanger is made.
    if (!CAppLnkParamList::OnUserInit())
        return 0;
    linkedCtrl(*this, kHexCheckId, new CAppCtrlCheck);
    auto* dump = linkedCtrl(*this, kDumpId, new CAppCtrlEditDump(1));
    dump->ShowAddress(0);
    CAppParam* param = GetUserParam();
    // The page owns the exchanger and uses it in both directions, in OnUserActive and in
    // OnUserChange, so it must be bound to the parameter before the page becomes active.
    m_pExchanger = std::make_unique<CAppToolsLnk::DumpExchStruct>(dump);
    m_pExchanger->SetParam(param);
    SetReadOnly(dump, 1);
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    SetReadOnly(list, 0);
    return 1;
}

void CAppLnkParamStruct::OnUserActive()
{
    // CanShowParam adds up the offsets while the list is filled, so every filling must start from
    // 0; otherwise the addresses would continue from the previous one.
    m_dwBitOffset = 0;
    m_dwLastBitSize = 0;
    auto* group = GetUserParamAs<CAppParamGroup>();
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    ApplyReadOnly(group, list);
    CAppCtrlEditDump* dump = nullptr;
    GetCtrl(kDumpId, dump);
    SetReadOnly(dump, 1); // the fields state: only the list edits
    SetValue(list, group, m_pColumns.get(), m_strFilter);
    m_pExchanger->ParamToCtrl();
}

int CAppLnkParamStruct::OnUserChange(unsigned controlId)
{
    if (controlId != kHexCheckId)
        return CAppLnkParamList::OnUserChange(controlId);
    CAppCtrlCheck* check = nullptr;
    GetCtrl(kHexCheckId, check);
    CAppCtrlEditDump* dump = nullptr;
    GetCtrl(kDumpId, dump);
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    // With the box checked the dump can be edited and the list is locked, so that the same bytes
    // are not changed in two places at once.
    if (check->GetValue()) {
        SetReadOnly(dump, 0);
        SetReadOnly(list, 1);
        list->SetModeDisable(1);
        return 1;
    }
    // The typed bytes must reach the parameter before the page is activated again, because
    // ParamToCtrl then writes the parameter's bytes over the dump.
    m_pExchanger->CtrlToParam(); // bytes the structure can't read leave it as it stands
    SetReadOnly(dump, 1);
    SetReadOnly(list, 0);
    // This comes last so that ApplyReadOnly decides on the list's state again, after the list was
    // unlocked above.
    OnActive();
    return 1;
}

int CAppLnkParamStruct::OnUserExit()
{
    CAppCtrlCheck* check = nullptr;
    GetCtrl(kHexCheckId, check);
    // While the box is checked the dump may hold bytes not yet passed to the structure, so the
    // page can't be left until it is cleared.
    return check->GetValue() ? 0 : CAppLnkParamList::OnUserExit();
}

int CAppLnkParamStruct::CanShowParam(CAppParam* param, CAppRuleFilter* filter)
{
    // Adding the size of the previous field first makes the offset the start of this one: fields
    // of 8, 16 and 32 bits start at bits 0, 8 and 24. The size is noted before the filter decides,
    // so a hidden field still moves those after it. This needs one call for each field, in order.
    m_dwBitOffset += m_dwLastBitSize;
    m_dwLastBitSize = param->GetBitSize();
    return CAppLnkWnd::CanShowParam(param, filter);
}

int CAppLnkParamStruct::GetInPlaceColumn()
{
    // The value is the cell at index 2 in DefaultValueColumn, after the offset and the name.
    return 2;
}

void CAppLnkParamStruct::DefaultNameColumn(QStringList& titles)
{
    titles.clear();
    // Four titles, in the order of the four cells that DefaultValueColumn fills.
    for (unsigned textId : {13674u, 13511u, 13509u, 13512u})
        titles << CAppTools::LoadStringW(textId);
}

void CAppLnkParamStruct::DefaultValueColumn(QStringList& cells, CAppParam* param)
{
    cells.clear();
    // The offset is shown in whole bytes, so a field starting at bit 12 reads "  1". It is right
    // only if CanShowParam was called for this same parameter just before.
    cells << KelFormat(QStringLiteral("%3u"), m_dwBitOffset / 8) << param->GetName()
          << param->GetFmtValue(GetResources()) << param->GetUnit(GetResources());
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamStruct)
