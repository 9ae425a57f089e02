// Dialog 20167 "General Configuration" of a UX-d series local slave: its
// items, each named by its control id, and the registration of the page in
// the table of page factories.

#include "CPageSlaveUXd.h"

#include "DevicePageFactories.h"

#include "CAppPageBuilders.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

using kel::widgets::AddDialogItem;

// Install and uninstall both use this string as the key, so the two must go on sharing it for the
// removal to find its entry.
const QString kClassName = QStringLiteral("CPageSlaveUXd");

void addLabel(QWidget* page, const QRect& rect, const QString& text)
{
    AddDialogItem(page, 0, QStringLiteral("STATIC"), rect, text);
}

void buildDesignation(QWidget* page)
{
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 8, 420, 196),
                  QStringLiteral("Device Designation"));
    addLabel(page, QRect(16, 30, 120, 20), QStringLiteral("Device Name :"));
    AddDialogItem(page, CPageSlaveUXd::IDC_NAME, QStringLiteral("EDIT"), QRect(140, 28, 280, 22));
    addLabel(page, QRect(16, 58, 120, 20), QStringLiteral("Number :"));
    AddDialogItem(page, CPageSlaveUXd::IDC_NUMBER, QStringLiteral("COMBOBOX"), QRect(140, 56, 80, 24));
    // The check box and the comment field are created directly, so each gets its object name here
    // by hand: the decimal control id, 11022 becoming "11022". A lookup by id would miss them
    // without it.
    auto* active = new QCheckBox(QStringLiteral("Active Configuration :"), page);
    active->setObjectName(QString::number(CPageSlaveUXd::IDC_ACTIVE));
    // Right-to-left layout puts the box on the right of its text.
    active->setLayoutDirection(Qt::RightToLeft);
    active->setGeometry(228, 56, 192, 24);
    addLabel(page, QRect(16, 88, 120, 20), QStringLiteral("Comment :"));
    auto* comment = new QPlainTextEdit(page);
    comment->setObjectName(QString::number(CPageSlaveUXd::IDC_COMMENT));
    comment->setGeometry(140, 86, 280, 70);
    addLabel(page, QRect(16, 168, 120, 20), QStringLiteral("Connection No :"));
    QWidget* connection =
        AddDialogItem(page, CPageSlaveUXd::IDC_CONNECTION, QStringLiteral("EDIT"), QRect(140, 166, 110, 22));
    // Enabled but read-only, so that the number can be selected and copied but not typed over. It
    // also starts hidden, and nothing in this builder shows it again.
    connection->setEnabled(true);
    if (auto* edit = qobject_cast<QLineEdit*>(connection))
        edit->setReadOnly(true);
    connection->hide();
}

// Every position is an offset from top: with top 212 the labels lie at 236, the fields at 234, and
// the frame ends at 272, 8 above the next frame at 280. The range shown is plain text and limits
// nothing here.
void buildAssembly(QWidget* page, int top, const QString& title, unsigned instance, unsigned size)
{
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, top, 420, 60), title);
    addLabel(page, QRect(16, top + 24, 70, 20), QStringLiteral("Instance :"));
    AddDialogItem(page, instance, QStringLiteral("EDIT"), QRect(90, top + 22, 70, 22));
    addLabel(page, QRect(176, top + 24, 40, 20), QStringLiteral("Size :"));
    AddDialogItem(page, size, QStringLiteral("EDIT"), QRect(220, top + 22, 70, 22));
    addLabel(page, QRect(296, top + 24, 120, 20), QStringLiteral("(1-1444) Bytes"));
}

void buildSlavePage(QWidget* page)
{
    page->resize(436, 350);
    buildDesignation(page);
    // Both id parameters are plain unsigned, so the compiler won't notice a swap of the two
    // directions or of instance and size.
    buildAssembly(page, 212, QStringLiteral("Assembly Instance (T->O)"), CPageSlaveUXd::IDC_TO_INSTANCE,
                  CPageSlaveUXd::IDC_TO_SIZE);
    buildAssembly(page, 280, QStringLiteral("Assembly Instance (O->T)"), CPageSlaveUXd::IDC_OT_INSTANCE,
                  CPageSlaveUXd::IDC_OT_SIZE);
}

} // namespace

// Two registrations are needed: the layout under the dialog id and the factory under the class
// name. The factory ignores the display mode.
void InstallSlaveUXdPage()
{
    kel::widgets::RegisterPageBuilder(CPageSlaveUXd::kDialogId, &buildSlavePage);
    RegisterDevicePage(kClassName, [](CAppParam* node, CAppResources* resources, int) {
        return new CPageSlaveUXd(node, resources);
    });
}

// Runs in the reverse order, so that the page can no longer be created by name once its layout
// goes.
void UninstallSlaveUXdPage()
{
    UnregisterDevicePage(kClassName);
    kel::widgets::UnregisterPageBuilder(CPageSlaveUXd::kDialogId);
}
