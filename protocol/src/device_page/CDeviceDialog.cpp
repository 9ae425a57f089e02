/*
 * Gives a dialog its identity and its buttons, and fills it through the derived class's
 * OnInitDialog on each run, just before it appears.
 */
#include "CDeviceDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

CDeviceDialog::CDeviceDialog(unsigned dialogId, const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(dialogId));
    setWindowTitle(title);
}

CDeviceDialog::~CDeviceDialog() = default;

int CDeviceDialog::DoModal()
{
    OnInitDialog();
    // Closing the window counts as a rejection, so it too gives 2.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CDeviceDialog::Open()
{
    OnInitDialog();
    show();
}

// The box is a child of the dialog, which deletes it; the caller only puts it into a layout.
QDialogButtonBox* CDeviceDialog::MakeButtons(const std::function<void()>& onOk)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}
