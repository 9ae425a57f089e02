/*
 * Edits the name, number, comment and state of a produced tag's node along with the tag's own name
 * and size. OnInitDialog loads the node into members and UpdateData(0) puts those into the
 * controls; OnKillActive takes the way back, checking each field before it writes the node and
 * returning 0 to refuse. The device number is the exception: OnNumberChosen writes it as soon as
 * it is picked.
 */
#include "CPageSlaveClass1Tag.h"

#include "PageControlIds.h"
#include "PageDesignation.h"
#include "SlaveFieldChecks.h"

#include "UserConfigKeys.h"
#include "UserDevicePageTools.h"
#include "UserDeviceHelpers.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kTagNameKey = QStringLiteral("TAG_NAME");
const QString kTagSizeKey = QStringLiteral("TAG_SIZE");

constexpr unsigned kInvalidCharactersText = 11615;
constexpr unsigned kEmptyTagText = 11606;
constexpr unsigned kTagUsedText = 11604;

} // namespace

CPageSlaveClass1Tag::CPageSlaveClass1Tag() : CHelpPage(kDialogId)
{
    SetTitle(QStringLiteral("General Configuration"));
}

CPageSlaveClass1Tag::CPageSlaveClass1Tag(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("General Configuration"));
}

CPageSlaveClass1Tag::~CPageSlaveClass1Tag() = default;

CAppParamGroup* CPageSlaveClass1Tag::node() const
{
    return m_pNode ? m_pNode->GetGroup() : nullptr;
}

QWidget* CPageSlaveClass1Tag::control(unsigned id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CPageSlaveClass1Tag::showConnectionId()
{
    // The field shows 0 when the page has no node.
    quint32 id = 0;
    if (node())
        node()->GetValue(userkeys::kConnectionId, id);
    if (auto* field = qobject_cast<QLineEdit*>(control(pageids::kConnectionNumber)))
        field->setText(QString::number(id));
}

int CPageSlaveClass1Tag::HasOnlyTagCharacters(const QString& name)
{
    // A tab (9) or a euro sign (0x20AC) fails, while "é" (233) passes. An empty name also passes
    // here; OnKillActive refuses it by a check of its own.
    for (QChar character : name)
        if (character.unicode() < 32 || character.unicode() > 255)
            return 0;
    return 1;
}

int CPageSlaveClass1Tag::OnInitDialog()
{
    LoadExtended(m_pNode, nullptr);
    showConnectionId();
    CAppParamGroup* group = node();
    LoadNodeDesignation(group, m_strName, m_strComment);
    quint32 number = 0;
    FillDeviceNumberCombo(number, qobject_cast<QComboBox*>(control(pageids::kNumber)), m_pNode);
    if (auto* numbers = qobject_cast<QComboBox*>(control(pageids::kNumber)))
        QObject::connect(numbers, &QComboBox::activated, this, [this](int index) { OnNumberChosen(index); });
    if (group) {
        group->GetValue(kTagSizeKey, m_dwTagSize);
        group->GetValue(kTagNameKey, m_strTagName);
        CAppParam* state = nullptr;
        qint32 active = 0;
        // The box is touched only when the node has a state parameter that can be read; otherwise
        // it stays as the template made it.
        if (group->GetAt<CAppParam>(userkeys::kState, state) && state &&
            group->GetValue(userkeys::kState, active))
            if (auto* box = qobject_cast<QCheckBox*>(control(pageids::kState)))
                box->setChecked(active != 0);
    }
    if (IsDiagnosticMode() == 1) {
        // Text fields become read-only rather than disabled, so their content can still be
        // selected and copied. The combo box and check box have no such mode and are disabled.
        for (unsigned id : {pageids::kName, pageids::kTagSize, pageids::kTagName})
            if (auto* field = qobject_cast<QLineEdit*>(control(id)))
                field->setReadOnly(true);
        if (auto* comment = qobject_cast<QPlainTextEdit*>(control(pageids::kComment)))
            comment->setReadOnly(true);
        for (unsigned id : {pageids::kNumber, pageids::kState})
            if (QWidget* widget = control(id))
                widget->setEnabled(false);
    }
    // This comes last because it copies the members loaded above into the controls.
    UpdateData(0);
    return 1;
}

int CPageSlaveClass1Tag::UpdateData(int save)
{
    // The size is not read here: OnKillActive takes it straight from its field through the range
    // check.
    if (save)
        return ExchangeDesignation(this, 1, kNameLimit, kCommentLimit, m_strName, m_strComment) &&
                       TakeEditText(this, pageids::kTagName, kTagNameLimit, m_strTagName)
                   ? 1
                   : 0;
    ExchangeDesignation(this, 0, kNameLimit, kCommentLimit, m_strName, m_strComment);
    PutEditText(this, pageids::kTagName, kTagNameLimit, m_strTagName);
    if (auto* size = qobject_cast<QLineEdit*>(control(pageids::kTagSize)))
        size->setText(QString::number(m_dwTagSize));
    return 1;
}

void CPageSlaveClass1Tag::OnNumberChosen(int index)
{
    auto* numbers = qobject_cast<QComboBox*>(control(pageids::kNumber));
    if (!numbers || index < 0 || !node())
        return;
    node()->SetValue(userkeys::kNumber, numbers->itemData(index).toUInt());
    // The id is read from the node again after the number has changed, so the field shows what the
    // node now holds.
    showConnectionId();
}

int CPageSlaveClass1Tag::OnKillActive()
{
    CAppParamGroup* group = node();
    if (!group || !UpdateData(1))
        return 0;
    if (!HasOnlyTagCharacters(m_strTagName)) {
        CAppTools::MessageBoxW(ProtocolString(kInvalidCharactersText), kBoxOk);
        return 0;
    }
    // The check delivers a 64-bit value; with limits of 2 and 1444 the later cast to 32 bits loses
    // nothing.
    qint64 size = 0;
    if (!CheckEvenSizeField(this, pageids::kTagSize, kMinimumSize, kMaximumSize, &size))
        return 0;
    // The topic check is given only the node, not the typed text, so the new name has to be stored
    // before it.
    group->SetValue(userkeys::kTopicName, m_strName);
    if (!IsTopicValid(m_pNode))
        return 0;
    // Emptiness is tested before uniqueness, so an empty name gets its own message.
    if (m_strTagName.isEmpty()) {
        CAppTools::MessageBoxW(ProtocolString(kEmptyTagText), kBoxOk);
        return 0;
    }
    if (!IsClass1TagNameUnique(m_pNode, m_strTagName)) {
        CAppTools::MessageBoxW(ProtocolString(kTagUsedText), kBoxOk);
        return 0;
    }
    // From here on all checks have passed and the remaining values are written. A missing check
    // box counts as unchecked.
    auto* state = qobject_cast<QCheckBox*>(control(pageids::kState));
    group->SetValue(userkeys::kState, state && state->isChecked() ? 1 : 0);
    group->SetValue(userkeys::kComment, m_strComment);
    m_dwTagSize = quint32(size);
    group->SetValue(kTagSizeKey, m_dwTagSize);
    group->SetValue(kTagNameKey, m_strTagName);
    return 1;
}
