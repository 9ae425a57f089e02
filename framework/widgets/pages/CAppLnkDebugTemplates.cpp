// The dialog templates of the debug view, registered when the library
// loads: the list of fields, the tree (of the parameter and of the
// resources), and the Verify page with its name, help and note edits.

#include "CAppLnkDebug.h"
#include "CAppPageBuilders.h"

#include <QPlainTextEdit>
#include <QRect>
#include <QWidget>

namespace {

using kel::widgets::AddDialogItem;

constexpr int kDebugPageWidth = 432;
constexpr int kDebugPageHeight = 312;

// A multi-line edit, as an "EDIT" item with the multi-line style.
void addMultiLineEdit(QWidget* page, unsigned controlId, const QRect& place)
{
    auto* edit = new QPlainTextEdit(page);
    edit->setObjectName(QString::number(controlId));
    edit->setGeometry(place);
    edit->setTabChangesFocus(true);
}

void buildDebugList(QWidget* page)
{
    page->setMinimumSize(kDebugPageWidth, kDebugPageHeight);
    // Room at the right for the list's "..." button.
    AddDialogItem(page, CAppLnkDebug::kListId, QStringLiteral("SysListView32"),
                  QRect(6, 6, kDebugPageWidth - 36, kDebugPageHeight - 12));
}

void buildDebugTree(QWidget* page)
{
    page->setMinimumSize(kDebugPageWidth, kDebugPageHeight);
    AddDialogItem(page, CAppLnkDebug::kTreeId, QStringLiteral("SysTreeView32"),
                  QRect(6, 6, kDebugPageWidth - 12, kDebugPageHeight - 12));
}

void buildVerify(QWidget* page)
{
    page->setMinimumSize(kDebugPageWidth, kDebugPageHeight);
    const int left = 70;
    const int width = kDebugPageWidth - left - 8;
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 10, 60, 20), QStringLiteral("Name :"));
    AddDialogItem(page, CAppLnkDebug::kNameEditId, QStringLiteral("EDIT"), QRect(left, 8, width, 24));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 42, 60, 20), QStringLiteral("Help :"));
    addMultiLineEdit(page, CAppLnkDebug::kHelpEditId, QRect(left, 40, width, 130));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 180, 60, 20), QStringLiteral("Note :"));
    addMultiLineEdit(page, CAppLnkDebug::kNoteEditId, QRect(left, 178, width, kDebugPageHeight - 186));
}

struct DebugTemplatesRegistrar
{
    DebugTemplatesRegistrar()
    {
        kel::widgets::RegisterPageBuilder(CAppLnkDebug::kListDialog, buildDebugList);
        kel::widgets::RegisterPageBuilder(CAppLnkDebug::kTreeDialog, buildDebugTree);
        kel::widgets::RegisterPageBuilder(CAppLnkDebug::kVerifyDialog, buildVerify);
    }
};
const DebugTemplatesRegistrar debugTemplatesRegistrar;

} // namespace
