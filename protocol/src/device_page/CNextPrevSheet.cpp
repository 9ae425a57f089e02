/*
 * Runs a set of pages as tabs and ends with a single code. Pages are added first; DoModal or Open
 * then calls OnInitDialog once, which activates the starting page and makes the navigation
 * buttons. Buttons, Escape and the close box pass through OnCommand to EndSheet, which consults
 * the active page before Finish records the result. Tab clicks go through SetActivePage, and
 * m_nActive, not the tab widget, decides which page counts as active.
 */
#include "CNextPrevSheet.h"

#include "CHelpPage.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pairs a button's id with the number of its text, which OnInitDialog looks up through
// ProtocolString.
struct SheetButtonText
{
    int id;
    unsigned text;
};

constexpr SheetButtonText kSheetButtonTexts[] = {{CNextPrevSheet::ID_OK, 13500},
                                                 {CNextPrevSheet::ID_CANCEL, 13502},
                                                 {CNextPrevSheet::ID_HELP, 13504},
                                                 {CNextPrevSheet::ID_PREVIOUS, 13505},
                                                 {CNextPrevSheet::ID_NEXT, 13507}};

} // namespace

CNextPrevSheet::CNextPrevSheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_nFirstPage(firstPage)
{
    setWindowTitle(caption);
    Build();
}

CNextPrevSheet::CNextPrevSheet(unsigned captionId, QWidget* parent, int firstPage)
    : CNextPrevSheet(ProtocolString(captionId), parent, firstPage)
{
}

CNextPrevSheet::~CNextPrevSheet()
{
    // The pages go with the tabs; none is told of a change meanwhile.
    m_bSwitching = 1;
}

QPushButton* CNextPrevSheet::MakeButton(int id)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(id));
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    return button;
}

void CNextPrevSheet::Build()
{
    m_pTabs = new QTabWidget(this);
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    m_pOk = MakeButton(ID_OK);
    m_pOk->setDefault(true);
    m_pCancel = MakeButton(ID_CANCEL);
    m_pHelp = MakeButton(ID_HELP);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addLayout(buttons);
}

int CNextPrevSheet::AddPage(CHelpPage* page)
{
    if (!page)
        return 0;
    page->SetHasHelp(1);
    m_Pages.append(page);
    // The first tab added becomes current and would signal a change; blocked, so no page is
    // activated before OnInitDialog picks the starting one.
    const QSignalBlocker quiet(m_pTabs);
    m_pTabs->addTab(page, page->GetTitle());
    return 1;
}

CHelpPage* CNextPrevSheet::GetPage(int index) const
{
    // The list holds QPointers, so a page destroyed elsewhere reads as null and callers must test
    // the result.
    return index >= 0 && index < m_Pages.size() ? m_Pages.at(index).data() : nullptr;
}

QPushButton* CNextPrevSheet::GetButton(int id) const
{
    // Direct children only: a control on a page may carry the same number as its name and must not
    // be taken for a sheet button.
    return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

int CNextPrevSheet::OnInitDialog()
{
    m_bInitialised = 1;
    // Clamped to the pages present: with 3 pages, 7 becomes 2 and -1 becomes 0. With no pages it
    // is 0, for which GetPage gives null.
    int first = qBound(0, m_nFirstPage, qMax(0, GetPageCount() - 1));
    if (!m_strRememberedPage.isEmpty()) {
        for (int index = 0; index < GetPageCount(); ++index) {
            if (GetPage(index) && GetPage(index)->GetPageClassName() == m_strRememberedPage) {
                first = index;
                break;
            }
        }
    }
    if (GetPage(first))
        ActivateShown(first);
    if (m_pOk && m_pCancel && m_pHelp && !m_pPrevious) {
        // Item 1 of the outer layout is the button row, because Build adds it right after the
        // tabs; a change of order there breaks this cast.
        auto* row = static_cast<QHBoxLayout*>(layout()->itemAt(1)->layout());
        m_pPrevious = MakeButton(ID_PREVIOUS);
        m_pNext = MakeButton(ID_NEXT);
        for (QPushButton* button : {m_pPrevious, m_pNext}) {
            button->setAutoDefault(m_pOk->autoDefault());
            button->setFont(m_pOk->font());
            button->setFixedSize(kNavigationWidth, m_pHelp->sizeHint().height());
        }
        // Positions 0 and 1 lie before the row's stretch, which keeps these two at the left edge
        // and the others at the right.
        row->insertWidget(0, m_pPrevious);
        row->insertWidget(1, m_pNext);
    }
    // One neighbour is enough to show both buttons; with only a next node, Previous is visible but
    // disabled.
    const bool navigation = m_bHasNext || m_bHasPrevious;
    if (m_pPrevious) {
        m_pPrevious->setVisible(navigation);
        m_pNext->setVisible(navigation);
        m_pPrevious->setEnabled(m_bHasPrevious != 0);
        m_pNext->setEnabled(m_bHasNext != 0);
    }
    m_pHelp->setEnabled(true);
    for (const SheetButtonText& text : kSheetButtonTexts)
        if (QPushButton* button = GetButton(text.id))
            button->setText(ProtocolString(text.text));
    return 1;
}

void CNextPrevSheet::DisableNavigation()
{
    m_bHasNext = 0;
    m_bHasPrevious = 0;
    if (m_pPrevious) {
        m_pPrevious->setEnabled(false);
        m_pNext->setEnabled(false);
    }
}

bool CNextPrevSheet::ActivateShown(int index)
{
    CHelpPage* page = GetPage(index);
    if (!page)
        return false;
    // Set before the tab moves, so that m_nActive already names the new page. InitOnce must come
    // before OnSetActive, as the page needs its controls built before it fills them. The old
    // page's consent is the caller's concern.
    m_nActive = index;
    {
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    page->InitOnce();
    page->OnSetActive();
    return true;
}

bool CNextPrevSheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return false;
    // Choosing the active page again succeeds without leaving or re-activating it, so its unsaved
    // input stays.
    if (index == m_nActive)
        return true;
    if (CHelpPage* active = GetActivePage(); active && !active->OnKillActive())
        return false;
    return ActivateShown(index);
}

void CNextPrevSheet::OnTabChanged(int index)
{
    if (m_bSwitching || index == m_nActive)
        return;
    if (!SetActivePage(index)) {
        // The page refused to be left: its tab stays the current one.
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(m_nActive);
    }
}

bool CNextPrevSheet::EndSheet(int code)
{
    CHelpPage* active = GetActivePage();
    if (active)
        m_strRememberedPage = active->GetPageClassName();
    if (code == END_CANCEL) {
        // Cancel always ends the sheet; the page is not validated but stops
        // what it has running.
        if (active)
            active->StopRunningWork();
        Finish(END_CANCEL);
        return true;
    }
    // UpdateData comes first so that OnKillActive judges what the controls hold now, not older
    // members. A 0 from either keeps the sheet open.
    if (!active || !active->UpdateData(1) || !active->OnKillActive())
        return false;
    Finish(code);
    return true;
}

void CNextPrevSheet::Finish(int code)
{
    // Flag and result are set before done(), which emits finished(): a handler can then read
    // Result, and further commands are ignored.
    m_bFinished = 1;
    m_nResult = code;
    done(code);
}

void CNextPrevSheet::OnOK()
{
    EndSheet(END_OK);
}

void CNextPrevSheet::OnCommand(int id)
{
    // A command that arrives after the end must not replace the result or ask the pages again.
    if (m_bFinished)
        return;
    switch (id) {
    case ID_OK:
        OnOK();
        break;
    case ID_CANCEL:
        EndSheet(END_CANCEL);
        break;
    case ID_HELP:
        OnHelp();
        break;
    case ID_PREVIOUS:
        EndSheet(END_PREVIOUS);
        break;
    case ID_NEXT:
        EndSheet(END_NEXT);
        break;
    default:
        break;
    }
}

void CNextPrevSheet::OnHelp()
{
    if (!GetActivePage())
        return;
    if (CBaseLnkConfig* library = GetEquipListLink())
        library->OnClickHelp();
}

int CNextPrevSheet::DoModal()
{
    if (!m_bInitialised)
        OnInitDialog();
    // Setting up a page may already have ended the sheet; a modal loop started now would show it
    // again.
    if (m_bFinished)
        return m_nResult;
    return exec();
}

void CNextPrevSheet::Open()
{
    if (!m_bInitialised)
        OnInitDialog();
    show();
}

void CNextPrevSheet::reject()
{
    // QDialog sends Escape here. Going through the command stops the page's work and gives code 2
    // instead of QDialog's own 0.
    OnCommand(ID_CANCEL);
}

void CNextPrevSheet::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel.
    if (!m_bFinished)
        OnCommand(ID_CANCEL);
    event->accept();
}

void CNextPrevSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
