// The element sheet.

#include "CPropChanAddCard.h"

#include "CPageBoard.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These caption ids are looked up through ConsoleString, while the OK and Apply captions are
// literals in the code.
constexpr unsigned kCancelText = 7027;
constexpr unsigned kHelpText = 7028;

} // namespace

// The page must be a heap object and not null: the tab widget takes it over and destroys it with
// the sheet. Its tab starts without a caption, which OnInitDialog sets from m_titles by tab index.
CPropChanAddCard::CPropChanAddCard(const QString& title, CPageBoard* page, const QString& pageTitle,
                                   std::function<void()> openHelp, bool diagnosticMode, QWidget* parent)
    : QDialog(parent), m_pPage(page), m_titles{pageTitle}, m_openHelp(std::move(openHelp)),
      m_bDiagnosticMode(diagnosticMode)
{
    setWindowTitle(title);
    m_pTabs = new QTabWidget(this);
    m_pTabs->addTab(page, QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    // The platform's row is OK, Cancel, Apply, Help: OK moves to Cancel's
    // place and Cancel to Apply's, Apply is hidden.
    QPushButton* ok = MakeButton(this, kIdOk, QStringLiteral("OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, ConsoleString(kCancelText));
    QPushButton* apply = MakeButton(this, kIdApplyNow, QStringLiteral("&Apply"));
    QPushButton* help = MakeButton(this, kIdHelp, ConsoleString(kHelpText));
    apply->hide();
    AddButtonRow(layout, {ok, cancel, help, apply});
    connect(ok, &QPushButton::clicked, this, &CPropChanAddCard::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Calling an empty std::function throws, so a sheet made without a help callback ignores the
    // button.
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_openHelp)
            m_openHelp();
    });
}

void CPropChanAddCard::showEvent(QShowEvent* event)
{
    // A dialog gets a show event each time it reappears. The flag lets the page load its fields
    // once, so hiding and showing the sheet keeps what the user has entered.
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPropChanAddCard::OnInitDialog()
{
    m_bInitialised = true;
    m_pPage->OnInitDialog(m_bDiagnosticMode);
    for (int tab = 0; tab < m_pTabs->count() && tab < m_titles.size(); ++tab)
        m_pTabs->setTabText(tab, m_titles.at(tab));
}

// The OK button comes here and not straight to accept, so the page can refuse and keep the sheet
// open.
void CPropChanAddCard::OnOK()
{
    if (m_pPage->OnOK())
        accept();
}
