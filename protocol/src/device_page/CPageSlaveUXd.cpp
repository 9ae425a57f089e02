/*
 * Edits one node's parameter group: its name, comment, number, state, and the size and instance of
 * two assemblies. OnInitDialog reads name and comment into members, which UpdateData moves to and
 * from the controls. OnSetActive fills the assembly fields and the state box straight from the
 * group. A chosen number is written at once; the other values wait for OnKillActive, which can
 * refuse to let the page go. Without a node the page loads and stores nothing.
 */
#include "CPageSlaveUXd.h"

#include "SlaveFieldChecks.h"

#include "UserDevicePageTools.h"

#include "UserConfigKeys.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace userkeys;

// A name under this key takes precedence over the ordinary one, once: OnInitDialog moves it across
// and removes the key.
const QString kNameWaiting = QStringLiteral("TOPIC_NAME_TEMP");
const QString kAssemblyType = QStringLiteral("LINK_IO_ASSY_TYPE");
const QString kAssemblyInstance = QStringLiteral("LINK_IO_ASSY_INSTANCE");
const QString kAssemblySize = QStringLiteral("LINK_IO_ASSY_SIZE");
// The one assembly group a node may lack without fault.
const QString kOptionalAssembly = QStringLiteral("ASSY_4");

constexpr quint32 kNoNumber = 0xFFFF;
constexpr quint32 kSizeMinimum = 1;
constexpr quint32 kSizeMaximum = 1444;
constexpr quint32 kInstanceMinimum = 100;
constexpr quint32 kInstanceMaximum = 199;

[[noreturn]] void raiseNotGroup()
{
    KEL_THROW(QStringLiteral("Error ASSY* is not group"));
}

[[noreturn]] void raiseNoType()
{
    KEL_THROW(QStringLiteral("Error: No LINK_IO_ASSY_TYPE in ASSY*"));
}

[[noreturn]] void raiseBadType()
{
    KEL_THROW(QStringLiteral("Error: LINK_IO_ASSY_TYPE bad value"));
}

// Null when there is no node or no parameter under the key; otherwise whatever GetGroup gives, so
// callers must test the result.
CAppParamGroup* assemblyGroup(CAppParamGroup* node, const QString& key)
{
    CAppParam* found = nullptr;
    if (!node || !node->GetAt<CAppParam>(key, found) || !found)
        return nullptr;
    return found->GetGroup();
}

// Needs a non-null assembly. A missing or unknown type throws, which lets assemblyControls treat
// everything that is not originator-to-target as the other direction.
quint32 assemblyType(CAppParamGroup* assembly)
{
    quint32 type = 0;
    if (!assembly->GetValue(kAssemblyType, type))
        raiseNoType();
    if (type != CPageSlaveUXd::kOriginatorToTarget && type != CPageSlaveUXd::kTargetToOriginator)
        raiseBadType();
    return type;
}

// The instance and size controls of an assembly of the type.
std::pair<unsigned, unsigned> assemblyControls(quint32 type)
{
    // The stored type picks the controls, not the key: ASSY_1 appears in the T->O fields if its
    // type says so.
    if (type == CPageSlaveUXd::kOriginatorToTarget)
        return {CPageSlaveUXd::IDC_OT_INSTANCE, CPageSlaveUXd::IDC_OT_SIZE};
    return {CPageSlaveUXd::IDC_TO_INSTANCE, CPageSlaveUXd::IDC_TO_SIZE};
}

// The comment never grows past its limit, as a limited edit control.
void limitText(QPlainTextEdit* edit, int limit)
{
    // setPlainText signals textChanged again from inside this handler. With a limit of 10, 12
    // characters are cut to 10, and the nested call finds 10 > 10 false and stops.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() > limit) {
            edit->setPlainText(text.left(limit));
            edit->moveCursor(QTextCursor::End);
        }
    });
}

} // namespace

CPageSlaveUXd::CPageSlaveUXd() : CHelpPage(kDialogId)
{
    SetTitle(QStringLiteral("General Configuration"));
}

CPageSlaveUXd::CPageSlaveUXd(CAppParam* node, CAppResources* resources) : CPageSlaveUXd()
{
    m_pNode = node ? node->GetGroup() : nullptr;
    m_pResources = resources;
}

template <typename T> T* CPageSlaveUXd::control(unsigned id) const
{
    // Controls are found by their id in decimal as object name; null if the page has none, which
    // callers test.
    return findChild<T*>(QString::number(id));
}

std::optional<quint32> CPageSlaveUXd::ReadNumber(const QString& text)
{
    // A number beyond 32 bits, or below 0, has no unsigned value: it never
    // wraps into a range.
    const qint64 value = ReadDecimalField(text);
    // 4294967295 is still accepted; 4294967296 and -1 give no value.
    if (value < 0 || value > qint64(0xFFFFFFFFu))
        return std::nullopt;
    return quint32(value);
}

int CPageSlaveUXd::OnInitDialog()
{
    CHelpPage::OnInitDialog();
    if (!m_pNode)
        return 1;
    LoadExtended(m_pNode, nullptr);
    if (auto* connection = control<QLineEdit>(IDC_CONNECTION))
        connection->show();
    ShowConnectionId();
    m_pNode->GetValue(kComment, m_strComment);
    QString waiting;
    // Written to the ordinary key before the waiting one goes, so the next opening finds the same
    // name there.
    if (m_pNode->GetValue(kNameWaiting, waiting)) {
        m_strName = waiting;
        m_pNode->SetValue(kTopicName, waiting);
        m_pNode->RemoveParam(kNameWaiting);
    } else {
        m_pNode->GetValue(kTopicName, m_strName);
    }
    quint32 current = kNoNumber;
    auto* number = control<QComboBox>(IDC_NUMBER);
    FillDeviceNumberCombo(current, number, m_pNode);
    // activated comes only from a choice by the user, so filling the combo box does not write a
    // number into the node.
    if (number)
        connect(number, &QComboBox::activated, this, [this](int) { OnNumberSelected(); });
    // Both limits are in place before UpdateData(0) below, so a longer stored name or comment is
    // cut as it is shown.
    if (auto* name = control<QLineEdit>(IDC_NAME))
        name->setMaxLength(kNameLimit);
    if (auto* comment = control<QPlainTextEdit>(IDC_COMMENT))
        limitText(comment, kCommentLimit);
    if (IsDiagnosticMode() == 1)
        SetDiagReadOnly();
    UpdateData(0);
    return 1;
}

void CPageSlaveUXd::SetDiagReadOnly()
{
    // Read-only text can still be selected and copied. Combo box and check box have no such state
    // and are disabled, as are the instance fields.
    for (unsigned id : {IDC_NAME, IDC_TO_SIZE, IDC_OT_SIZE})
        if (auto* edit = control<QLineEdit>(id))
            edit->setReadOnly(true);
    if (auto* comment = control<QPlainTextEdit>(IDC_COMMENT))
        comment->setReadOnly(true);
    for (unsigned id : {IDC_NUMBER, IDC_ACTIVE, IDC_TO_INSTANCE, IDC_OT_INSTANCE})
        if (auto* widget = control<QWidget>(id))
            widget->setEnabled(false);
}

// Only name and comment pass through here. Any non-zero save reads the controls; a missing control
// leaves its member as it was.
int CPageSlaveUXd::UpdateData(int save)
{
    auto* name = control<QLineEdit>(IDC_NAME);
    auto* comment = control<QPlainTextEdit>(IDC_COMMENT);
    if (save) {
        if (name)
            m_strName = name->text().left(kNameLimit);
        if (comment)
            m_strComment = comment->toPlainText().left(kCommentLimit);
        return 1;
    }
    if (name)
        name->setText(m_strName);
    if (comment)
        comment->setPlainText(m_strComment);
    return 1;
}

void CPageSlaveUXd::ShowConnectionId()
{
    quint32 id = 0;
    auto* edit = control<QLineEdit>(IDC_CONNECTION);
    if (edit && m_pNode && m_pNode->GetValue(kConnectionId, id))
        edit->setText(KelFormat(QStringLiteral("%lu"), id));
}

int CPageSlaveUXd::OnSetActive()
{
    // Reloaded on every activation. When OnKillActive refuses, the sheet does not activate the
    // page again, so rejected input stays visible for correction.
    if (m_pNode) {
        ShowAssembly(QStringLiteral("ASSY_1"));
        ShowAssembly(QStringLiteral("ASSY_2"));
        qint32 state = 0;
        auto* active = control<QCheckBox>(IDC_ACTIVE);
        if (active && m_pNode->GetValue(kState, state))
            active->setChecked(state != 0);
    }
    return CHelpPage::OnSetActive();
}

void CPageSlaveUXd::ShowAssembly(const QString& key)
{
    CAppParamGroup* assembly = assemblyGroup(m_pNode, key);
    // Both assemblies shown are mandatory: a missing group throws, while a missing size below is
    // only reported to the host.
    if (!assembly)
        raiseNotGroup();
    const auto [instanceId, sizeId] = assemblyControls(assemblyType(assembly));
    qint32 instance = 0;
    auto* instanceEdit = control<QLineEdit>(instanceId);
    if (instanceEdit && assembly->GetValue(kAssemblyInstance, instance))
        instanceEdit->setText(QString::number(instance));
    quint32 size = 0;
    if (!assembly->GetValue(kAssemblySize, size)) {
        SendHostMessage(KelFormat(QStringLiteral("ERROR: %s key not found in group %s. \n"), kAssemblySize,
                                  assembly->GetKey()),
                        0);
        return;
    }
    if (auto* sizeEdit = control<QLineEdit>(sizeId))
        sizeEdit->setText(KelFormat(QStringLiteral("%lu"), size));
}

void CPageSlaveUXd::OnNumberSelected()
{
    auto* number = control<QComboBox>(IDC_NUMBER);
    if (!number || !m_pNode || number->currentIndex() < 0)
        return;
    // Stored before ShowConnectionId, which reads the connection id back from the node.
    m_pNode->SetValue(kNumber, quint32(number->currentData().toUInt()));
    ShowConnectionId();
}

int CPageSlaveUXd::OnKillActive()
{
    UpdateData(1);
    if (!m_pNode)
        return CHelpPage::OnKillActive();
    // IsTopicValid receives only the node, so the name has to be in it before the check.
    m_pNode->SetValue(kTopicName, m_strName);
    if (!IsTopicValid(m_pNode))
        return 0;
    if (auto* active = control<QCheckBox>(IDC_ACTIVE))
        m_pNode->SetValue(kState, quint32(active->isChecked() ? 1 : 0));
    m_pNode->SetValue(kComment, m_strComment);
    if (!CheckAssemblies())
        return 0;
    UpdateData(1);
    return CHelpPage::OnKillActive();
}

int CPageSlaveUXd::CheckAssemblies()
{
    // Both sizes before either instance, the O->T direction first.
    if (!CheckRange(IDC_OT_SIZE, kSizeMinimum, kSizeMaximum) ||
        !CheckRange(IDC_TO_SIZE, kSizeMinimum, kSizeMaximum) ||
        !CheckRange(IDC_TO_INSTANCE, kInstanceMinimum, kInstanceMaximum) ||
        !CheckRange(IDC_OT_INSTANCE, kInstanceMinimum, kInstanceMaximum))
        return 0;
    // Reached only when all four fields have passed, so a refused field leaves both assembly
    // groups as they were.
    StoreAssembly(QStringLiteral("ASSY_1"));
    StoreAssembly(QStringLiteral("ASSY_2"));
    return 1;
}

int CPageSlaveUXd::CheckRange(unsigned id, quint32 minimum, quint32 maximum)
{
    return CheckRangeField(this, id, minimum, maximum);
}

void CPageSlaveUXd::StoreAssembly(const QString& key)
{
    CAppParamGroup* assembly = assemblyGroup(m_pNode, key);
    if (!assembly) {
        // Only this key may be absent; for any other, a missing group throws.
        if (key.compare(kOptionalAssembly, Qt::CaseInsensitive) == 0)
            return;
        raiseNotGroup();
    }
    // The same lookup as in ShowAssembly, so each value returns to the group it was shown from.
    const auto [instanceId, sizeId] = assemblyControls(assemblyType(assembly));
    StoreNumber(assembly, kAssemblySize, sizeId);
    StoreNumber(assembly, kAssemblyInstance, instanceId);
}

void CPageSlaveUXd::StoreNumber(CAppParamGroup* assembly, const QString& key, unsigned id)
{
    auto* edit = control<QLineEdit>(id);
    // A missing control or text without an unsigned 32-bit value becomes 0, which lies outside
    // both permitted ranges; CheckAssemblies tests the fields before this runs.
    const quint32 value = edit ? ReadNumber(edit->text()).value_or(0) : 0;
    // A failed write is reported to the host but does not stop the page from being left.
    if (!assembly->SetValue(key, value))
        SendHostMessage(KelFormat(QStringLiteral("ERROR: FindSetValue returns error for %s key not found in "
                                                 "group %s. \n"),
                                  key, assembly->GetKey()),
                        0);
}
