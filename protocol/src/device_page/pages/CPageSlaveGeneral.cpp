/*
 * Edits a slave node's designation, its flags and the instance and size of its assemblies, which
 * lie in child groups named ASSY_0 onwards. A group's type, not its index, decides which fields it
 * uses, and assemblyControlsOf holds that mapping for both loading and storing. OnInitDialog fills
 * the designation once, while OnSetActive reloads the assemblies and check boxes each time the
 * page is shown. OnKillActive stores the name, state and comment, checks the number fields, and
 * then writes the assemblies and the remaining flags; it returns 0 to keep the page open.
 */
#include "CPageSlaveGeneral.h"

#include "PageControlIds.h"
#include "PageDesignation.h"
#include "SlaveFieldChecks.h"

#include "UserConfigKeys.h"
#include "UserDevicePageTools.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kAssemblyTypeKey = QStringLiteral("LINK_IO_ASSY_TYPE");
const QString kInstanceKey = QStringLiteral("LINK_IO_ASSY_INSTANCE");
const QString kSizeKey = QStringLiteral("LINK_IO_ASSY_SIZE");
const QString kHeartbeatKey = QStringLiteral("CONFIGURE_HEARTBEAT");
const QString kOutputVariableKey = QStringLiteral("OUTPUT_VARIABLE");
const QString kInputVariableKey = QStringLiteral("INPUT_VARIABLE");
const QString kInputOnlyGroup = QStringLiteral("ASSY_4");

// The ids of the edit fields that belong to one assembly type.
struct AssemblyControls
{
    unsigned instance;
    unsigned size; // 0: none
};

AssemblyControls assemblyControlsOf(int type)
{
    switch (type) {
    case CPageSlaveGeneral::kConfiguration:
        return {pageids::kConfigInstance, pageids::kConfigSize};
    case CPageSlaveGeneral::kInput:
        return {pageids::kInputInstance, pageids::kInputSize};
    case CPageSlaveGeneral::kOutput:
        return {pageids::kOutputInstance, pageids::kOutputSize};
    case CPageSlaveGeneral::kListenOnly:
        return {pageids::kListenOnly, 0};
    // Stands for kInputOnly: assembly() lets no type outside kConfiguration to kInputOnly through,
    // so no other value gets here from it.
    default:
        return {pageids::kInputOnly, 0};
    }
}

bool slaveHasChild(CAppParamGroup* group, const QString& key)
{
    // Asks whether the key exists at all, which lets callers tell a missing parameter from one
    // whose value is 0. A null group has no children.
    CAppParam* child = nullptr;
    return group && group->GetAt<CAppParam>(key, child) && child;
}

} // namespace

CPageSlaveGeneral::CPageSlaveGeneral() : CHelpPage(kDialogId)
{
    SetTitle(QStringLiteral("General Configuration"));
}

CPageSlaveGeneral::CPageSlaveGeneral(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("General Configuration"));
}

CPageSlaveGeneral::~CPageSlaveGeneral() = default;

CAppParamGroup* CPageSlaveGeneral::node() const
{
    return m_pNode ? m_pNode->GetGroup() : nullptr;
}

QWidget* CPageSlaveGeneral::control(unsigned id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CPageSlaveGeneral::showConnectionId()
{
    // The field shows 0 when the page has no node.
    quint32 id = 0;
    if (node())
        node()->GetValue(userkeys::kConnectionId, id);
    if (auto* field = qobject_cast<QLineEdit*>(control(pageids::kConnectionNumber)))
        field->setText(QString::number(id));
}

int CPageSlaveGeneral::OnInitDialog()
{
    LoadExtended(m_pNode, nullptr);
    showConnectionId();
    // These two controls are made visible here explicitly, since this page shows the connection
    // number.
    for (unsigned id : {pageids::kOffsetLabel, pageids::kConnectionNumber})
        if (QWidget* widget = control(id))
            widget->show();
    LoadNodeDesignation(node(), m_strName, m_strComment);
    quint32 number = 0;
    FillDeviceNumberCombo(number, qobject_cast<QComboBox*>(control(pageids::kNumber)), m_pNode);
    if (auto* numbers = qobject_cast<QComboBox*>(control(pageids::kNumber)))
        QObject::connect(numbers, &QComboBox::activated, this, [this](int index) { OnNumberChosen(index); });
    if (auto* heartbeat = qobject_cast<QCheckBox*>(control(pageids::kHeartbeat)))
        QObject::connect(heartbeat, &QCheckBox::clicked, this, [this] { OnHeartbeatClicked(); });
    if (IsDiagnosticMode() == 1)
        applyDiagnosticMode();
    // Puts the loaded name and comment into their controls. The assembly fields and check boxes
    // stay unfilled until OnSetActive.
    UpdateData(0);
    return 1;
}

void CPageSlaveGeneral::applyDiagnosticMode()
{
    // Read-only fields still let their text be selected and copied, unlike the controls disabled
    // below.
    for (unsigned id : {pageids::kName, pageids::kOutputSize, pageids::kInputSize})
        if (auto* field = qobject_cast<QLineEdit*>(control(id)))
            field->setReadOnly(true);
    if (auto* comment = qobject_cast<QPlainTextEdit*>(control(pageids::kComment)))
        comment->setReadOnly(true);
    for (unsigned id : {pageids::kNumber, pageids::kState, pageids::kOutputVariable, pageids::kInputVariable,
                        pageids::kOutputInstance, pageids::kInputInstance, pageids::kConfigInstance,
                        pageids::kListenOnly, pageids::kConfigSize})
        if (QWidget* widget = control(id))
            widget->setEnabled(false);
}

int CPageSlaveGeneral::UpdateData(int save)
{
    // Only the name and comment pass through here; OnSetActive and OnKillActive handle the other
    // fields directly.
    return ExchangeDesignation(this, save, kNameLimit, kCommentLimit, m_strName, m_strComment);
}

void CPageSlaveGeneral::OnNumberChosen(int index)
{
    auto* numbers = qobject_cast<QComboBox*>(control(pageids::kNumber));
    if (!numbers || index < 0 || !node())
        return;
    // The number goes into the node at once, without waiting for OnKillActive, and the connection
    // id is then read back from the node.
    node()->SetValue(userkeys::kNumber, numbers->itemData(index).toUInt());
    showConnectionId();
}

CAppParamGroup* CPageSlaveGeneral::assembly(int index, int& type) const
{
    // Index 4 gives "ASSY_4", the one group that may be absent: the caller then gets a null
    // pointer and skips it. Any other missing group throws, and so does a page without a node as
    // soon as index 0 is asked for.
    const QString key = QStringLiteral("ASSY_%1").arg(index);
    CAppParam* found = nullptr;
    if (!node() || !node()->GetAt<CAppParam>(key, found) || !found) {
        type = 0;
        if (key == kInputOnlyGroup)
            return nullptr;
        KEL_THROW(QStringLiteral("Error ASSY* is not group"));
    }
    CAppParamGroup* group = found->GetGroup();
    if (!group)
        KEL_THROW(QStringLiteral("Error ASSY* is not group"));
    if (!slaveHasChild(group, kAssemblyTypeKey))
        KEL_THROW(QStringLiteral("Error: No LINK_IO_ASSY_TYPE in ASSY*"));
    qint32 value = 0;
    group->GetValue(kAssemblyTypeKey, value);
    // The type later selects the controls, so a value outside the known range is refused before it
    // can fall into the default case of assemblyControlsOf.
    if (value < kConfiguration || value > kInputOnly)
        KEL_THROW(QStringLiteral("Error: LINK_IO_ASSY_TYPE bad value"));
    type = value;
    return group;
}

void CPageSlaveGeneral::loadAssembly(CAppParamGroup* group, int type)
{
    const AssemblyControls ids = assemblyControlsOf(type);
    const auto missing = [&](const QString& key) {
        SendHostMessage(
            KelFormat(QStringLiteral("ERROR: %s key not found in group %s. \n"), key, group->GetKey()), 0);
    };
    // A missing instance leaves the field as it is, and is reported to the host only for the
    // listen-only and input-only types.
    if (slaveHasChild(group, kInstanceKey)) {
        qint32 instance = 0;
        group->GetValue(kInstanceKey, instance);
        if (auto* field = qobject_cast<QLineEdit*>(control(ids.instance)))
            field->setText(QString::number(instance));
    } else if (type == kListenOnly || type == kInputOnly) {
        missing(kInstanceKey);
    }
    // Listen-only and input-only assemblies have no size field, so their loading ends with the
    // instance.
    if (!ids.size)
        return;
    if (!slaveHasChild(group, kSizeKey)) {
        // A configuration assembly may lack its size without a message; for input and output it is
        // reported.
        if (type != kConfiguration)
            missing(kSizeKey);
        return;
    }
    quint32 bytes = 0;
    group->GetValue(kSizeKey, bytes);
    // The configuration size is stored in bytes but shown in units of two bytes, rounded up: 5
    // bytes show as 3, and storeAssembly would write 3 back as 6. Input and output sizes are shown
    // in bytes.
    const quint32 shown = type == kConfiguration ? (bytes + 1) / 2 : bytes;
    if (auto* field = qobject_cast<QLineEdit*>(control(ids.size)))
        field->setText(QString::number(shown));
}

void CPageSlaveGeneral::showHeartbeatFields()
{
    auto* heartbeat = qobject_cast<QCheckBox*>(control(pageids::kHeartbeat));
    const bool on = heartbeat && heartbeat->isChecked();
    // The input-only field needs both the checked box and an ASSY_4 group in the node; the
    // listen-only field needs the box alone.
    const bool inputOnly = on && slaveHasChild(node(), kInputOnlyGroup);
    for (unsigned id : {pageids::kListenOnlyLabel, pageids::kListenOnly})
        if (QWidget* widget = control(id))
            widget->setVisible(on);
    for (unsigned id : {pageids::kInputOnlyLabel, pageids::kInputOnly})
        if (QWidget* widget = control(id))
            widget->setVisible(inputOnly);
}

void CPageSlaveGeneral::OnHeartbeatClicked()
{
    showHeartbeatFields();
}

int CPageSlaveGeneral::OnSetActive()
{
    // Reloading from the node on each activation replaces what the assembly fields held before.
    for (int index = 0; index < kAssemblyGroups; ++index) {
        int type = 0;
        if (CAppParamGroup* group = assembly(index, type))
            loadAssembly(group, type);
    }
    const auto setCheck = [&](unsigned id, const QString& key) {
        qint32 value = 0;
        // A missing key leaves its box as it was, unlike the heartbeat below, which is unchecked
        // when its key is missing.
        if (node() && slaveHasChild(node(), key) && node()->GetValue(key, value))
            if (auto* box = qobject_cast<QCheckBox*>(control(id)))
                box->setChecked(value != 0);
    };
    setCheck(pageids::kOutputVariable, kOutputVariableKey);
    setCheck(pageids::kInputVariable, kInputVariableKey);
    setCheck(pageids::kState, userkeys::kState);
    qint32 heartbeat = 0;
    if (node() && slaveHasChild(node(), kHeartbeatKey))
        node()->GetValue(kHeartbeatKey, heartbeat);
    if (auto* box = qobject_cast<QCheckBox*>(control(pageids::kHeartbeat)))
        box->setChecked(heartbeat != 0);
    // setChecked does not emit clicked, so OnHeartbeatClicked does not run and the visibility has
    // to be updated here.
    showHeartbeatFields();
    return 1;
}

bool CPageSlaveGeneral::checkFields() const
{
    // The field checks take a non-const page, while this method changes no member itself.
    auto* page = const_cast<CPageSlaveGeneral*>(this);
    // The checks stop at the first field that fails. The configuration size is limited in its
    // displayed unit, so 200 stands for 400 bytes.
    if (!CheckRangeField(page, pageids::kInputSize, 1, 505) ||
        !CheckRangeField(page, pageids::kOutputSize, 1, 509) ||
        !CheckRangeField(page, pageids::kConfigSize, 0, 200) ||
        !CheckRangeField(page, pageids::kOutputInstance, 0, 255) ||
        !CheckRangeField(page, pageids::kInputInstance, 0, 255) ||
        !CheckRangeField(page, pageids::kConfigInstance, 0, 255))
        return false;
    auto* heartbeat = qobject_cast<QCheckBox*>(control(pageids::kHeartbeat));
    // The listen-only and input-only fields are hidden while the heartbeat is off, so they are
    // checked only when it is on.
    if (heartbeat && heartbeat->isChecked())
        return CheckRangeField(page, pageids::kListenOnly, 0, 255) &&
               CheckRangeField(page, pageids::kInputOnly, 0, 255);
    return true;
}

void CPageSlaveGeneral::storeAssembly(CAppParamGroup* group, int type)
{
    const AssemblyControls ids = assemblyControlsOf(type);
    const auto store = [&](const QString& key, qint64 value) {
        // A failed write is reported to the host and does not stop the other values from being
        // stored.
        if (!group->SetValue(key, quint32(value)))
            SendHostMessage(KelFormat(QStringLiteral("ERROR: FindSetValue returns error for %s key not found "
                                                     "in group %s. \n"),
                                      key, group->GetKey()),
                            0);
    };
    const auto fieldValue = [&](unsigned id) {
        auto* field = qobject_cast<QLineEdit*>(control(id));
        return field ? ReadDecimalField(field->text()) : 0;
    };
    store(kInstanceKey, fieldValue(ids.instance));
    // This reverses the conversion of loadAssembly: a displayed configuration size of 10 is stored
    // as 20 bytes.
    if (ids.size)
        store(kSizeKey, type == kConfiguration ? 2 * fieldValue(ids.size) : fieldValue(ids.size));
}

int CPageSlaveGeneral::OnKillActive()
{
    CAppParamGroup* group = node();
    if (!group || !UpdateData(1))
        return 0;
    // The topic check is given only the node, so the typed name has to be stored before it.
    group->SetValue(userkeys::kTopicName, m_strName);
    if (!IsTopicValid(m_pNode))
        return 0;
    const auto checked = [&](unsigned id) {
        auto* box = qobject_cast<QCheckBox*>(control(id));
        return box && box->isChecked() ? 1 : 0;
    };
    group->SetValue(userkeys::kState, checked(pageids::kState));
    group->SetValue(userkeys::kComment, m_strComment);
    // This must come before the assemblies are stored, because storeAssembly writes the field
    // values without a range check.
    if (!checkFields())
        return 0;
    const int heartbeat = checked(pageids::kHeartbeat);
    for (int index = 0; index < kAssemblyGroups; ++index) {
        // Without the heartbeat only ASSY_0 to ASSY_2 are written; the groups from ASSY_3 on keep
        // their earlier values in the node.
        if (index >= 3 && !heartbeat)
            break;
        int type = 0;
        // The null test covers a node without ASSY_4, which is simply skipped.
        if (CAppParamGroup* assemblyGroup = assembly(index, type))
            storeAssembly(assemblyGroup, type);
    }
    group->SetValue(kHeartbeatKey, heartbeat);
    group->SetValue(kOutputVariableKey, checked(pageids::kOutputVariable));
    group->SetValue(kInputVariableKey, checked(pageids::kInputVariable));
    return 1;
}
