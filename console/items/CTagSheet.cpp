// The item properties sheet.

#include "CTagSheet.h"

#include "CTagPage.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Hosts the item pages in a tabbed dialog and decides when their data are read. The caller sets
// the public members and adds the pages before calling OnInitDialog, which uses both. Changing
// tabs, OK, Previous and Next call UpdateData on the page being left, and a refusal keeps the
// sheet open on that page. m_nShown remembers the page whose data are due, and m_bTurning silences
// OnTabChanged while the code itself turns a page.
constexpr unsigned kOkText = 7026;
constexpr unsigned kCancelText = 7027;
constexpr unsigned kPreviousText = 7029;
constexpr unsigned kNextText = 7030;
constexpr unsigned kHelpText = 158;

} // namespace

CTagSheet::CTagSheet(const QString& title, const ItemUi& ui, QWidget* parent) : QDialog(parent), m_ui(ui)
{
    setObjectName(QStringLiteral("CTagSheet"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    m_pTabs = new QTabWidget(this);
    m_pOk = MakeButton(this, kIdOk, ConsoleString(kOkText));
    m_pCancel = MakeButton(this, kIdCancel, ConsoleString(kCancelText));
    m_pHelp = MakeButton(this, kIdHelp, ConsoleString(kHelpText));
    m_pPrevious = MakeButton(this, kPrevious, ConsoleString(kPreviousText));
    m_pNext = MakeButton(this, kNext, ConsoleString(kNextText));
    m_pOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_pPrevious, m_pNext})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button : {m_pHelp, m_pOk, m_pCancel})
        buttons->addWidget(button);
    for (QPushButton* button : {m_pOk, m_pCancel, m_pHelp, m_pPrevious, m_pNext})
        button->setFixedWidth(kButtonWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addLayout(buttons);
    connect(m_pOk, &QPushButton::clicked, this, &CTagSheet::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pHelp, &QPushButton::clicked, this, [this] { m_ui.Help(); });
    // The help key opens the help document too.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { m_ui.Help(); });
    connect(m_pPrevious, &QPushButton::clicked, this, [this] { OnStep(kPrevious); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnStep(kNext); });
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CTagSheet::OnTabChanged);
}

void CTagSheet::AddPage(CTagPage* page, const QString& caption)
{
    // The first page added becomes current, which QTabWidget reports through currentChanged, so
    // OnTabChanged starts it at once; its members must be filled before this call.
    m_pTabs->addTab(page, caption);
}

CTagPage* CTagSheet::GetPage(int index) const
{
    // An index out of range, such as the initial m_nShown of -1, gives null, which is why callers
    // test the result.
    return qobject_cast<CTagPage*>(m_pTabs->widget(index));
}

QPushButton* CTagSheet::GetButton(int id) const
{
    for (QPushButton* button : {m_pOk, m_pCancel, m_pHelp, m_pPrevious, m_pNext})
        if (button->objectName() == QString::number(id))
            return button;
    return nullptr;
}

void CTagSheet::OnInitDialog()
{
    // The size must be settled first, because moveBottom derives the top from the height: a saved
    // bottom of 599 and a height of 400 put the top at 200.
    adjustSize();
    if (m_bRectValid) {
        // The left and bottom edges of the sheet before, its own size.
        QRect place = geometry();
        place.moveLeft(m_rectSaved.left());
        place.moveBottom(m_rectSaved.bottom());
        setGeometry(place);
    }
    if (m_nActivePage >= 0 && m_nActivePage < m_pTabs->count()) {
        // Without the flag the turn would run OnTabChanged, which takes data from the page before;
        // the page is started below instead.
        m_bTurning = true;
        m_pTabs->setCurrentIndex(m_nActivePage);
        m_bTurning = false;
    }
    const bool walk = (m_bHasNext || m_bHasPrevious) && !m_bSeveral;
    m_pPrevious->setVisible(walk);
    m_pNext->setVisible(walk);
    m_pNext->setEnabled(m_bHasNext);
    m_pPrevious->setEnabled(m_bHasPrevious);
    m_nShown = m_pTabs->currentIndex();
    if (CTagPage* page = GetPage(m_nShown))
        page->Start();
}

void CTagSheet::OnTabChanged(int index)
{
    if (m_bTurning)
        return;
    // Leaving a page takes its data; a refused value keeps it shown.
    if (CTagPage* previous = GetPage(m_nShown);
        previous && previous->IsStarted() && !previous->UpdateData()) {
        // Turning back emits currentChanged again; without the flag the same value would be
        // refused a second time, with a second message.
        m_bTurning = true;
        m_pTabs->setCurrentIndex(m_nShown);
        m_bTurning = false;
        return;
    }
    m_nShown = index;
    if (CTagPage* page = GetPage(index))
        page->Start();
}

void CTagSheet::OnOK()
{
    CTagPage* active = GetPage(m_pTabs->currentIndex());
    // Reading the active page is enough, since the pages left earlier had to pass UpdateData in
    // OnTabChanged.
    if (active && !active->UpdateData())
        return;
    for (int index = 0; index < m_pTabs->count(); ++index)
        if (CTagPage* page = GetPage(index); page && page->IsStarted())
            page->OnOK();
    accept();
}

void CTagSheet::OnStep(int result)
{
    const int index = m_pTabs->currentIndex();
    CTagPage* active = GetPage(index);
    if (active && !active->UpdateData())
        return;
    // The customisation page keeps the format chosen on it.
    if (index == 1 && active)
        active->OnOK();
    // Place and page are saved after the values were accepted; a refused step leaves the earlier
    // ones.
    m_rectSaved = geometry();
    m_bRectValid = true;
    m_nActivePage = index;
    // Closes the dialog with 500 or 501 as its result, which tells the caller which way to walk.
    done(result);
}
