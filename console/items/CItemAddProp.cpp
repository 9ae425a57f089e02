// The items declaration sheet.

#include "CItemAddProp.h"

#include "CItemAddPage.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"
#include "ItemRecords.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Hosts the item pages in a tab widget and hands activation from one to the next: on a tab change
// the page being left is ended before the new one starts. The pages put the edited name root into
// the module while the sheet is still open, so OnInitDialog keeps a copy and reject writes it
// back. The module pointer must therefore be set before OnInitDialog, and OnInitDialog must run
// before the sheet can be cancelled.
constexpr unsigned kCancelText = 7027;
constexpr unsigned kHelpText = 158;

} // namespace

CItemAddProp::CItemAddProp(const QString& title, const ItemUi& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui)
{
    setObjectName(QStringLiteral("CItemAddProp"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    m_pTabs = new QTabWidget(this);
    QPushButton* ok = MakeButton(this, kIdOk, QStringLiteral("OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, ConsoleString(kCancelText));
    QPushButton* help = MakeButton(this, kIdHelp, ConsoleString(kHelpText));
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    AddButtonRow(layout, {ok, cancel, help});
    connect(ok, &QPushButton::clicked, this, &CItemAddProp::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CItemAddProp::reject);
    connect(help, &QPushButton::clicked, this, [this] { m_ui.Help(); });
    // The help key opens the help document too.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { m_ui.Help(); });
    // Connected before a page exists, so adding the first page, which makes it current, already
    // runs OnTabChanged and OnSetActive.
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CItemAddProp::OnTabChanged);
}

void CItemAddProp::AddPage(CItemAddPage* page, const QString& caption)
{
    m_astrCaptions.append(caption);
    m_pTabs->addTab(page, caption);
}

CItemAddPage* CItemAddProp::GetPage(int index) const
{
    return qobject_cast<CItemAddPage*>(m_pTabs->widget(index));
}

int CItemAddProp::GetPageCount() const
{
    return m_pTabs->count();
}

void CItemAddProp::OnInitDialog()
{
    if (m_pModule)
        m_strSavedRoot = m_pModule->strRoot;
    for (int index = 0; index < m_pTabs->count(); ++index)
        m_pTabs->setTabText(index, m_astrCaptions.value(index));
    // Takes over whatever tab is current, so the next change ends the right page.
    m_nActive = m_pTabs->currentIndex();
    if (CItemAddPage* page = GetPage(m_nActive))
        page->OnSetActive();
}

void CItemAddProp::OnTabChanged(int index)
{
    // m_nActive still names the tab being left. It starts at -1, for which GetPage returns null
    // and nothing is ended.
    if (CItemAddPage* previous = GetPage(m_nActive))
        previous->OnKillActive();
    m_nActive = index;
    if (CItemAddPage* page = GetPage(index))
        page->OnSetActive();
}

void CItemAddProp::OnOK()
{
    // Pages left earlier stored their root in OnKillActive; the current one has had no such call.
    if (CItemAddPage* page = GetPage(m_pTabs->currentIndex()))
        page->StoreRoot();
    accept();
}

void CItemAddProp::reject()
{
    if (m_pModule)
        m_pModule->strRoot = m_strSavedRoot;
    QDialog::reject();
}
