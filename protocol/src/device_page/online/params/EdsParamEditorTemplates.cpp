// Dialogs 20149 (a numeric EDS parameter) and 20164 (a numeric one with
// named values): the "Setting" box with the value, unit, limits and
// default, the "Parameter" box with the name and description; each item
// named by its control id.

#include "OnlineParamRegistrations.h"

#include "CUserLnkParamNumAndEnum.h"
#include "CUserLnkParamNumEIP.h"

#include "CAppPageBuilders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

namespace {

using kel::widgets::AddDialogItem;

// Both dialogs take their sizes from these two constants. The group boxes are 12 narrower than the
// page, which leaves a margin of 6 on each side: 432 - 12 = 420.
constexpr int kEditorWidth = 432;
constexpr int kEditorHeight = 312;

// Lays out the upper box for both editors; only the class of the value control differs. The ids of
// the value, unit, limits and default items are those in EdsParamEditorTools.h, by which the links
// find their controls, so the two places must change together.
void addSettingItems(QWidget* page, const QString& valueClass)
{
    AddDialogItem(page, 13514, QStringLiteral("GROUPBOX"), QRect(6, 6, kEditorWidth - 12, 180),
                  QStringLiteral("Setting"));
    AddDialogItem(page, 13526, QStringLiteral("STATIC"), QRect(20, 32, 90, 20), QStringLiteral("Value :"));
    AddDialogItem(page, 13605, valueClass, QRect(120, 28, 200, 26));
    AddDialogItem(page, 13525, QStringLiteral("STATIC"), QRect(330, 32, 90, 20));
    AddDialogItem(page, 13520, QStringLiteral("STATIC"), QRect(20, 72, 90, 20), QStringLiteral("Maximum :"));
    AddDialogItem(page, 13521, QStringLiteral("STATIC"), QRect(120, 72, 200, 20));
    AddDialogItem(page, 13519, QStringLiteral("STATIC"), QRect(20, 102, 90, 20), QStringLiteral("Minimum :"));
    AddDialogItem(page, 13522, QStringLiteral("STATIC"), QRect(120, 102, 200, 20));
    AddDialogItem(page, 13518, QStringLiteral("STATIC"), QRect(20, 142, 90, 20), QStringLiteral("Default :"));
    AddDialogItem(page, 13501, QStringLiteral("BUTTON"), QRect(120, 138, 200, 26));
}

void addParameterItems(QWidget* page)
{
    // The upper box ends at 6 + 180 = 186, so 192 leaves a gap of 6. This box is then 312 - 192 -
    // 6 = 114 high and ends at 306.
    constexpr int top = 192;
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"),
                  QRect(6, top, kEditorWidth - 12, kEditorHeight - top - 6), QStringLiteral("Parameter"));
    // Id 0 is shared by the two captions, so neither can be looked up by its id.
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, top + 18, 80, 20), QStringLiteral("Name :"));
    AddDialogItem(page, 13516, QStringLiteral("STATIC"), QRect(96, top + 18, kEditorWidth - 112, 20));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, top + 42, 80, 20),
                  QStringLiteral("Description :"));
    // The field starts at 192 + 42 = 234 and is 312 - 192 - 56 = 64 high, so it ends at 298,
    // inside the box. The cast gives null if the item is not a line edit, hence the test below.
    auto* description = qobject_cast<QLineEdit*>(
        AddDialogItem(page, 13515, QStringLiteral("EDIT"),
                      QRect(96, top + 42, kEditorWidth - 112, kEditorHeight - top - 56)));
    if (description)
        description->setReadOnly(true);
}

void buildNumericEditor(QWidget* page)
{
    page->setMinimumSize(kEditorWidth, kEditorHeight);
    addSettingItems(page, QStringLiteral("EDIT"));
    addParameterItems(page);
}

void buildNamedValueEditor(QWidget* page)
{
    page->setMinimumSize(kEditorWidth, kEditorHeight);
    addSettingItems(page, QStringLiteral("COMBOBOX"));
    // The items are named by their ids as decimal text, so the combo can be found only after
    // addSettingItems has run. It is made editable because a number without a name must be typed.
    if (auto* combo = page->findChild<QComboBox*>(QStringLiteral("13605")))
        combo->setEditable(true);
    addParameterItems(page);
}

} // namespace

void RegisterEdsParamEditorTemplates()
{
    kel::widgets::RegisterPageBuilder(CUserLnkParamNumEIP::kDialogId, &buildNumericEditor);
    kel::widgets::RegisterPageBuilder(CUserLnkParamNumAndEnum::kDialogId, &buildNamedValueEditor);
}

void UnregisterEdsParamEditorTemplates()
{
    // Takes back both builders under the ids they were registered with.
    kel::widgets::UnregisterPageBuilder(CUserLnkParamNumEIP::kDialogId);
    kel::widgets::UnregisterPageBuilder(CUserLnkParamNumAndEnum::kDialogId);
}
