/*
 * Shows a wait window and keeps one other window disabled meanwhile. Create remembers the window
 * it disabled; DestroyWindow, which the destructor also calls, enables just that one and forgets
 * it, so repeating the call changes nothing.
 */
#include "CDlgWaitEds.h"

#include "BaseHostMessages.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr unsigned kDialogId = 11302;
constexpr unsigned kTitleId = 11143;
constexpr unsigned kStatusId = 11144;

QLabel* makeLine(unsigned id, QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(QString::number(id));
    return line;
}

} // namespace

CDlgWaitEds::CDlgWaitEds(QWidget* owner)
    : QDialog(nullptr, Qt::Dialog), m_pOwner(owner), m_pTitle(makeLine(kTitleId, this)),
      m_pStatus(makeLine(kStatusId, this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(ProtocolString(kDialogId));
    setModal(false);
    m_pTitle->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pStatus);
}

CDlgWaitEds::~CDlgWaitEds()
{
    DestroyWindow();
}

void CDlgWaitEds::Create()
{
    QWidget* owner = m_pOwner ? m_pOwner.data() : QApplication::activeWindow();
    // The active window may be this dialog, which must not disable itself.
    if (owner == this)
        owner = nullptr;
    // A window that was already disabled is not remembered, so DestroyWindow does not enable it.
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_pDisabled = owner;
    }
    show();
    QCoreApplication::processEvents();
}

void CDlgWaitEds::SetTitle(const QString& text)
{
    QCoreApplication::processEvents();
    m_pTitle->setText(text);
}

void CDlgWaitEds::SetStatus(const QString& text)
{
    QCoreApplication::processEvents();
    m_pStatus->setText(text);
}

void CDlgWaitEds::DestroyWindow()
{
    // The QPointer is null if the window was deleted meanwhile.
    if (m_pDisabled) {
        m_pDisabled->setEnabled(true);
        m_pDisabled = nullptr;
    }
    hide();
}
