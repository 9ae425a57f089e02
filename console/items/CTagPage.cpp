// The item properties pages' shared part.

#include "CTagPage.h"

#include "MessageBoxes.h"

#include <QLineEdit>

// Gives the item pages a one-time start, a common way to refuse a value, and edits named by
// control id.
CTagPage::CTagPage(unsigned templateId, const ItemUi& ui, QWidget* parent) : QWidget(parent), m_ui(ui)
{
    setObjectName(QString::number(templateId));
}

void CTagPage::Start()
{
    if (m_bStarted)
        return;
    // Set before the call, so a Start from within OnInitDialog returns at once.
    m_bStarted = true;
    OnInitDialog();
}

bool CTagPage::Refuse(QLineEdit* field, const QString& message) const
{
    m_ui.Show(message, mb::kOk | mb::kIconWarning);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
    // The constant false lets callers refuse and return in one statement.
    return false;
}

QLineEdit* CTagPage::MakeEdit(const char* id, const QString& label, bool readOnly)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setReadOnly(readOnly);
    edit->setAccessibleName(label);
    return edit;
}
