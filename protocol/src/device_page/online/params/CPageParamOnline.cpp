/*
 * Runs the online parameter page of a device or a chassis module: it fills the list, carries edits
 * into the parameters and resets them to their defaults. OnInitDialog has to come first, as it
 * settles whether the node is a device or a module, and the routing of requests depends on that.
 * Each activation rebuilds m_Params and the rows from the node's group, and leaving the page takes
 * the rows and bit lines away again. The list is bound to m_Params, so the handlers change the
 * parameters first and rewrite the value column afterwards.
 */
#include "CPageParamOnline.h"

#include "CMFCCtrlList.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "COnlineSession.h"
#include "UserBitParams.h"
#include "UserConfigKeys.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr unsigned kNoParametersText = 11247;
constexpr unsigned kEdsValuesText = 11619;
const QString kParamsGroup = QStringLiteral("Params");
const QString kBitMark = QStringLiteral(" Bit");

CAppParamGroup* groupOfParam(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

// The runtime class has to be the very same one, not a base, so a derived enumeration with a
// runtime class of its own is not taken for a bit row.
bool isExactly(CAppParam* param, const CAppRuntimeClass* runtimeClass)
{
    return param && param->GetRuntimeClass() == runtimeClass;
}

// A bit row of a bit string: a plain enumeration keyed "<owner> Bit <n>".
bool isBitRow(CAppParam* param)
{
    return isExactly(param, CAppParamEnumSingle::GetThisClass()) && param->GetKey().contains(kBitMark);
}

void setDescriptionText(QWidget* page, const QString& text)
{
    QWidget* box = page->findChild<QWidget*>(QString::number(CPageParamOnline::kDescriptionId));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setPlainText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
}

} // namespace

CPageParamOnline::CPageParamOnline(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("Online Parameters"));
    RegisterParamOnlinePage();
}

CPageParamOnline::~CPageParamOnline() = default;

CMFCCtrlList* CPageParamOnline::list() const
{
    return findChild<CMFCCtrlList*>(QString::number(kListId));
}

void CPageParamOnline::GetPathAndDescriptor(CAppParam* param, QString& path, quint16& descriptor)
{
    // Both results are reset first, so a parameter of another class comes back with an empty path,
    // which FillParamList takes as a reason to leave it out.
    path.clear();
    descriptor = 0;
    if (auto* numeric = dynamic_cast<CUserParamNumericEIP*>(param)) {
        path = numeric->GetCIPPath();
        descriptor = numeric->GetDescriptor();
    } else if (auto* enumeration = dynamic_cast<CUserParamEnumSingleEIP*>(param)) {
        path = enumeration->GetCIPPath();
        descriptor = enumeration->GetDescriptor();
    } else if (auto* bytes = dynamic_cast<CUserParamPath*>(param)) {
        path = bytes->GetCIPPath();
        descriptor = bytes->GetDescriptor();
    } else if (auto* text = dynamic_cast<CUserParamString*>(param)) {
        path = text->GetCIPPath();
        descriptor = text->GetDescriptor();
    }
}

int CPageParamOnline::OnInitDialog()
{
    CMFCCtrlList* rows = list();
    rows->SetStandardColumns(1);
    CAppParamGroup* node = groupOfParam(m_pNode);
    CAppParam* number = nullptr;
    if (!node || !node->GetAt<CAppParam>(userkeys::kNumber, number) || !number) {
        // A chassis module: its device carries the chassis.
        m_bIsDevice = 0;
        // For a module the device is two groups up: node, chassis, device. A missing parent leaves
        // m_pDevice null, and OnButtonSynchronize then raises instead of sending.
        CAppParamGroup* chassis = node ? node->GetParent() : nullptr;
        m_pDevice = chassis ? chassis->GetParent() : nullptr;
    } else {
        m_pDevice = node;
    }
    if (IsDiagnosticMode() == 1)
        DisableForDiagnosticMode();
    connect(findChild<QAbstractButton*>(QString::number(kEdsValuesId)), &QAbstractButton::clicked, this,
            [this] { OnButtonGetEdsValues(); });
    connect(findChild<QAbstractButton*>(QString::number(kSynchronizeId)), &QAbstractButton::clicked, this,
            [this] { OnButtonSynchronize(); });
    connect(rows, &CMFCCtrlList::ParamChanged, this,
            [this](CAppParam* param, int row) { OnParamEdited(param, row); });
    return 1;
}

void CPageParamOnline::enableButtons(bool enable)
{
    for (unsigned id : {kEdsValuesId, kSynchronizeId})
        if (QWidget* button = findChild<QWidget*>(QString::number(id)))
            button->setEnabled(enable);
}

void CPageParamOnline::DisableForDiagnosticMode()
{
    enableButtons(false);
    list()->SetReadOnlyMode(1);
}

int CPageParamOnline::OnSetActive()
{
    FillParamList();
    const COnlineSession* session = GetOnlineSession();
    const bool online = session && session->m_bOnline;
    // Diagnostic mode is tested again because this call would otherwise undo what
    // DisableForDiagnosticMode did when the dialog opened. Without an online session the list is
    // still filled but both buttons stay disabled.
    enableButtons(online && !m_Params.isEmpty() && IsDiagnosticMode() != 1);
    if (m_Params.isEmpty())
        setDescriptionText(this, ProtocolString(kNoParametersText));
    return CHelpPage::OnSetActive();
}

void CPageParamOnline::FillParamList()
{
    CAppParamGroup* node = groupOfParam(m_pNode);
    CAppParamGroup* params = nullptr;
    if (node)
        node->GetAt<CAppParamGroup>(kParamsGroup, params);
    CMFCCtrlList* rows = list();
    // The rows go before the bit parameters they show, so no row is left pointing at a removed
    // parameter. OnKillActive keeps the same order.
    rows->RemoveAll();
    // The bit lines of a visit before go with their rows.
    RemoveBitParams(m_Params);
    if (params) {
        for (CAppKeyPosition at = params->GetStartPosition(); at;) {
            CAppParam* child = params->GetNextPtr(at);
            if (!child)
                continue;
            QString path;
            quint16 descriptor = 0;
            GetPathAndDescriptor(child, path, descriptor);
            const QString key = child->GetKey();
            // One reason is enough to leave a parameter out. A descriptor of 0x1800 contains
            // 0x0800 and is skipped, while 0x1000 does not and is kept if the key, path and flag
            // tests pass too.
            if ((descriptor & kNotListed) || key.startsWith(QStringLiteral("579_")) ||
                key.startsWith(QStringLiteral("243_")) || path.isEmpty() ||
                child->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
                continue;
            m_Params.append(child);
        }
    }
    // A bit string shows a line per named bit in its place.
    AddBitParamsForBitStrings(m_Params);
    if (m_Params.isEmpty()) {
        enableButtons(false);
        return;
    }
    rows->BindArray(nullptr, m_Params, m_pResources, 1);
    rows->BuildRows();
}

int CPageParamOnline::OnKillActive()
{
    // The bit lines live while the page shows them.
    list()->RemoveAll();
    RemoveBitParams(m_Params);
    return CHelpPage::OnKillActive();
}

void CPageParamOnline::rewriteRow(CAppParam* param)
{
    CMFCCtrlList* rows = list();
    const int row = rows->FindParamRow(param);
    if (row >= 0)
        rows->SetText(param->GetFmtValue(m_pResources), row, 1);
}

void CPageParamOnline::refreshValueColumn(CAppResources* resources)
{
    CMFCCtrlList* rows = list();
    for (int row = 0; row < rows->GetCount(); ++row)
        if (CAppParam* param = rows->GetParam(row))
            rows->SetText(param->GetFmtValue(resources), row, 1);
}

// The new value is already in param when this runs. Only the bit string behind a bit line still
// has to follow, since Synchronize sends the bit string and not its lines.
int CPageParamOnline::OnParamEdited(CAppParam* param, int row)
{
    if (!param)
        return 0;
    // A bit line's value goes into its bit string.
    if (isBitRow(param))
        ApplyBitParamToOwner(param);
    list()->SetText(param->GetFmtValue(m_pResources), row, 1);
    return 0;
}

// Resets by parameter class and changes the configuration only; nothing is sent to the device. A
// parameter of a class not named here keeps its value.
void CPageParamOnline::OnButtonGetEdsValues()
{
    for (CAppParam* param : m_Params) {
        if (auto* numeric = dynamic_cast<CUserParamNumericEIP*>(param)) {
            numeric->SetVariant(numeric->GetDefaultValue());
        } else if (isBitRow(param)) {
            auto* bit = static_cast<CAppParamEnumSingle*>(param);
            bit->SetVariant(CAppVariant(bit->GetDefaultValue()));
            // Each bit line is folded into its bit string as soon as it is reset, so the bit
            // string takes on the defaults line by line.
            ApplyBitParamToOwner(bit);
        } else if (auto* enumeration = dynamic_cast<CUserParamEnumSingleEIP*>(param)) {
            enumeration->SetVariant(CAppVariant(enumeration->CAppParamEnumSingle::GetDefaultValue()));
        } else if (auto* path = dynamic_cast<CUserParamPath*>(param)) {
            path->SetData(path->GetDefaultBytes());
        } else if (auto* text = dynamic_cast<CUserParamString*>(param)) {
            text->SetVariant(CAppVariant(text->GetDefaultText()));
        }
    }
    refreshValueColumn(nullptr);
    CAppTools::MessageBoxW(ProtocolString(kEdsValuesText), kBoxInformation);
}

bool CPageParamOnline::routeOfNode(quint8& slot) const
{
    if (m_bIsDevice)
        return false;
    CAppParamGroup* node = groupOfParam(m_pNode);
    CAppParam* index = nullptr;
    if (!node || !node->GetAt<CAppParam>(userkeys::kSlotIndex, index) || !index)
        return false;
    const quint32 value = ParamVariant(index).ToULong();
    // The slot travels as a single byte of the route, so 256 is refused here instead of wrapping
    // to slot 0.
    if (value > 255)
        return false;
    slot = static_cast<quint8>(value);
    return true;
}

// Turns the lines of one bit string into a single entry: the first line yields the owner and
// records it in owners, later lines find it there and yield null. Three lines of one bit string
// thus lead to one read. The caller has to keep the same owners list for the whole pass.
CAppParam* CPageParamOnline::TakeBitStringOwner(CAppParam* bitParam, QList<CAppParam*>& owners)
{
    QString key;
    qsizetype mark = 0;
    CAppParam* owner = bitParam ? FindBitOwnerParam(bitParam, key, mark) : nullptr;
    if (!owner || owners.contains(owner))
        return nullptr;
    owners.append(owner);
    return owner;
}
