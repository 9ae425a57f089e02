// Dialogs 20145 "Chassis" and 20147 "General" (of a module): their items,
// each named by its control id, and the registration of both pages in the
// table of page factories.

#include "CPageChassis.h"
#include "CPageGeneralModule.h"

#include "DevicePageFactories.h"

#include "CAppPageBuilders.h"

#define KORVO_CTRL_MFC_BUILD
#include "CAppCtrlButton.h"
#undef KORVO_CTRL_MFC_BUILD

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

using kel::widgets::AddDialogItem;

// The bitmaps of the module buttons: add, remove, next and previous place.
constexpr int kAddBitmap = 269;
constexpr int kRemoveBitmap = 267;
constexpr int kNextBitmap = 274;
constexpr int kPreviousBitmap = 11137;
constexpr quint8 kButtonBitmapSize = 32;

// Parents the widget to the page, which then owns it, and names it by its decimal id. The page
// classes find their controls by that name, so an id changed here must change there too. Returning
// the widget with its own type lets the caller go on setting it up.
template <typename T> T* place(T* widget, QWidget* page, unsigned id, const QRect& rect)
{
    widget->setParent(page);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(rect);
    return widget;
}

void addModuleButton(QWidget* page, unsigned id, int bitmap, const QRect& rect, const QString& tip)
{
    auto* button = place(new CMFCCtrlButton, page, id, rect);
    button->SetIcon(bitmap, 0, kButtonBitmapSize, kButtonBitmapSize);
    // The button shows its bitmap alone, so the tooltip is the only wording the user gets.
    button->SetShowText(0);
    button->setToolTip(tip);
}

void buildChassisPage(QWidget* page)
{
    // The widest row ends at 552 + 40 = 592, which leaves the same margin of 8 as on the left; a
    // wider item needs a larger page.
    page->resize(600, 400);
    // Captions that no code has to find again take the id 0.
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 8, 300, 18),
                  QStringLiteral("Chassis Type Available in the Device Library :"));
    AddDialogItem(page, CPageChassis::IDC_CHASSIS, QStringLiteral("COMBOBOX"), QRect(8, 28, 300, 24));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 60, 250, 18),
                  QStringLiteral("Available Modules for the Chassis :"));
    AddDialogItem(page, CPageChassis::IDC_AVAILABLE, QStringLiteral("SysListView32"), QRect(8, 80, 250, 240));
    addModuleButton(page, CPageChassis::IDC_ADD, kAddBitmap, QRect(266, 120, 40, 40), QStringLiteral("Add"));
    addModuleButton(page, CPageChassis::IDC_REMOVE, kRemoveBitmap, QRect(266, 170, 40, 40),
                    QStringLiteral("Remove"));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(314, 60, 230, 18),
                  QStringLiteral("Configured Modules :"));
    // The table is created directly and goes through place, which gives it the id as its name.
    place(new QTableWidget, page, CPageChassis::IDC_CONFIGURED, QRect(314, 80, 230, 240));
    addModuleButton(page, CPageChassis::IDC_PREVIOUS, kPreviousBitmap, QRect(552, 120, 40, 40),
                    QStringLiteral("Previous place"));
    addModuleButton(page, CPageChassis::IDC_NEXT, kNextBitmap, QRect(552, 170, 40, 40),
                    QStringLiteral("Next place"));
    AddDialogItem(page, CPageChassis::IDC_SET_SIZE, QStringLiteral("BUTTON"), QRect(8, 330, 240, 26),
                  QStringLiteral("&Set Chassis Size in the Module"));
    AddDialogItem(page, CPageChassis::IDC_CONFIGURED_SIZE, QStringLiteral("STATIC"), QRect(256, 334, 60, 18));
    AddDialogItem(page, CPageChassis::IDC_GET_SIZE, QStringLiteral("BUTTON"), QRect(8, 362, 240, 26),
                  QStringLiteral("&Get Chassis Size in the Module"));
    AddDialogItem(page, CPageChassis::IDC_READ_SIZE, QStringLiteral("STATIC"), QRect(256, 366, 60, 18));
}

void buildModulePage(QWidget* page)
{
    // The group box ends at 432 across and 292 down, 8 short of the page on both sides. It is
    // added before the items it frames, since Qt stacks later siblings above earlier ones.
    page->resize(440, 300);
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 8, 424, 284),
                  QStringLiteral("Module Designation"));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(20, 32, 120, 18), QStringLiteral("Module Name :"));
    AddDialogItem(page, CPageGeneralModule::IDC_NAME, QStringLiteral("EDIT"), QRect(20, 52, 400, 24));
    // The name is display only: CPageGeneralModule::UpdateData writes it to the page and never
    // reads it back.
    if (auto* name = page->findChild<QLineEdit*>(QString::number(CPageGeneralModule::IDC_NAME)))
        name->setReadOnly(true);
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(20, 84, 120, 18), QStringLiteral("Comment :"));
    // Has to be a QPlainTextEdit, the type CPageGeneralModule asks for under this id; with another
    // type the lookup gives null.
    place(new QPlainTextEdit, page, CPageGeneralModule::IDC_COMMENT, QRect(20, 104, 400, 100));
    // Unlike the other captions this one has its own id, because FillSlotCombo shows and hides it
    // together with the combo.
    AddDialogItem(page, CPageGeneralModule::IDC_SLOT_LABEL, QStringLiteral("STATIC"), QRect(20, 216, 60, 18),
                  QStringLiteral("Slot :"));
    AddDialogItem(page, CPageGeneralModule::IDC_SLOT, QStringLiteral("COMBOBOX"), QRect(84, 212, 160, 24));
    AddDialogItem(page, CPageGeneralModule::IDC_RESET, QStringLiteral("BUTTON"), QRect(20, 252, 140, 26),
                  QStringLiteral("&Reset Module"));
}

} // namespace

// Each page needs two entries: a builder under its dialog id, which creates the controls, and a
// factory under its class name, which creates the page object. The builders come first, so no
// factory is registered before the layout its page depends on.
void InstallChassisPages()
{
    kel::widgets::RegisterPageBuilder(CPageChassis::kDialogId, &buildChassisPage);
    kel::widgets::RegisterPageBuilder(CPageGeneralModule::kDialogId, &buildModulePage);
    RegisterDevicePage(QStringLiteral("CPageChassis"),
                       [](CAppParam* node, CAppResources* resources, int mode) {
                           auto* page = new CPageChassis(node, resources);
                           // The general mode number is reduced to a flag here: 1 for
                           // kChassisOnlyPageMode, 0 for every other mode.
                           page->SetChassisOnlyMode(mode == kChassisOnlyPageMode ? 1 : 0);
                           return page;
                       });
    // The mode is left unnamed because the module page has no variant that depends on it.
    RegisterDevicePage(QStringLiteral("CPageGeneralModule"),
                       [](CAppParam* node, CAppResources* resources, int) {
                           return new CPageGeneralModule(node, resources);
                       });
}

// Must name the same two classes and two dialog ids as InstallChassisPages, so a page added there
// needs its pair of lines here. The factories go before the builders, the reverse of the
// installation.
void UninstallChassisPages()
{
    UnregisterDevicePage(QStringLiteral("CPageChassis"));
    UnregisterDevicePage(QStringLiteral("CPageGeneralModule"));
    kel::widgets::UnregisterPageBuilder(CPageChassis::kDialogId);
    kel::widgets::UnregisterPageBuilder(CPageGeneralModule::kDialogId);
}
