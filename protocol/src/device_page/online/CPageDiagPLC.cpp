/*
 * Lays out the controls of dialog 20160 and registers that layout from the page's constructor, so
 * the builder is known before the page is first shown.
 */
#include "CPageDiagPLC.h"

#include "CAppPageBuilders.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

using kel::widgets::AddDialogItem;

void buildDiagPlcPage(QWidget* page)
{
    page->setMinimumSize(624, 420);
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(8, 8, 608, 300));
    auto* refresh = new QCheckBox(QStringLiteral("Refresh Every 500ms"), page);
    // The object name is the control id in decimal, the form in which page code finds a control.
    refresh->setObjectName(QStringLiteral("11119"));
    refresh->setGeometry(QRect(8, 314, 180, 20));
    AddDialogItem(page, 11208, QStringLiteral("EDIT"), QRect(196, 314, 420, 20));
    auto* description = new QPlainTextEdit(page);
    description->setObjectName(QStringLiteral("13515"));
    description->setGeometry(QRect(8, 342, 608, 70));
    description->setReadOnly(true);
}

} // namespace

CPageDiagPLC::CPageDiagPLC(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("Diagnostic PLC Module"));
    RegisterDiagPlcPageTemplate();
}

void RegisterDiagPlcPageTemplate()
{
    // Runs for each page constructed, with the same id and the same builder every time.
    kel::widgets::RegisterPageBuilder(CPageDiagPLC::kDialogId, &buildDiagPlcPage);
}
