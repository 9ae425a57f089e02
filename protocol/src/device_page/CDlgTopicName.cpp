/*
 * Lets the user rename a device and closes only on a name that passes every check. OnInitDialog
 * puts m_strName into the edit, a validator limits what is typed, and OnOK checks length first,
 * then the name itself, before it writes m_strName back.
 */
#include "CDlgTopicName.h"

#include "UserDeviceNames.h"

#include "BaseHostMessages.h"

#include "CAppTools.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Typing and pasting stop at the limit; a longer name given by the creator
// is shown whole and refused at OK.
class NameLengthValidator : public QValidator
{
public:
    explicit NameLengthValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override
    {
        // Invalid, not Intermediate, makes the line edit drop the keystroke: the 50th character is
        // taken, the 51st is not.
        return input.size() <= CDlgTopicName::kMaxNameLength ? Acceptable : Invalid;
    }
};

} // namespace

CDlgTopicName::CDlgTopicName(QWidget* parent)
    : CDeviceDialog(kDialogId, QStringLiteral("Properties"), parent), m_pEdit(new QLineEdit(this))
{
    m_pEdit->setObjectName(QString::number(kNameId));
    m_pEdit->setValidator(new NameLengthValidator(m_pEdit));
    QDialogButtonBox* buttons = MakeButtons([this] { OnOK(); });
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Device &Name:"), this);
    label->setBuddy(m_pEdit);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    layout->addWidget(buttons);
}

CDlgTopicName::~CDlgTopicName() = default;

void CDlgTopicName::OnInitDialog()
{
    m_pEdit->setText(m_strName);
    m_pEdit->selectAll();
}

bool CDlgTopicName::OnOK()
{
    const QString name = m_pEdit->text();
    if (name.size() > kMaxNameLength) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("Please enter no more than %d characters."), kMaxNameLength),
            kBoxExclamation);
        m_pEdit->setFocus();
        return false;
    }
    // The device's number goes along with the name, and a refusal returns to the edit with
    // m_strName unchanged.
    if (!CheckTopicName(m_nNumber, name)) {
        m_pEdit->setFocus();
        return false;
    }
    m_strName = name;
    accept();
    return true;
}
