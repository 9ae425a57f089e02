/*
 * Answers the framework core with Qt: progress windows, sheets, keys and cursor. The progress
 * methods share one map from dialog to shown window: ShowProgress adds an entry and disables the
 * active window, UpdateProgress refreshes through it, CloseProgress takes it out and gives the
 * owner back. Update and Pump run the event loop briefly, which is how Cancel gets through while
 * the caller is working.
 */
#include "CAppWidgetsHost.h"

#include "CAppDlgProgress.h"
#include "CAppDlgProgressWindow.h"
#include "CAppSheetDialog.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

struct CAppWidgetsHost::ProgressWindows
{
    struct Shown
    {
        std::unique_ptr<CAppDlgProgressWindow> window;
        // Turns null by itself if the owner is destroyed while the progress shows.
        QPointer<QWidget> owner;
        bool ownerDisabled = false;
    };
    // QHash copies its values, and Shown cannot be copied because of its unique_ptr, hence the
    // shared_ptr.
    QHash<const CAppDlgProgress*, std::shared_ptr<Shown>> shown;
};

CAppWidgetsHost::CAppWidgetsHost() : m_pProgress(std::make_unique<ProgressWindows>()) {}

// Defined here, where ProgressWindows is complete, as unique_ptr needs to delete it.
CAppWidgetsHost::~CAppWidgetsHost() = default;

void CAppWidgetsHost::ShowProgress(CAppDlgProgress& dialog)
{
    // Showing a dialog twice first closes the old window, which enables its owner again before the
    // active window is looked up.
    CloseProgress(dialog);
    auto shown = std::make_shared<ProgressWindows::Shown>();
    shown->owner = QApplication::activeWindow();
    if (shown->owner && shown->owner->isEnabled()) {
        shown->owner->setEnabled(false);
        shown->ownerDisabled = true;
    }
    shown->window = std::make_unique<CAppDlgProgressWindow>(dialog, shown->owner);
    // The parent may be disabled by now; a window can still be enabled under it, which a plain
    // child could not.
    shown->window->setEnabled(true);
    shown->window->show();
    m_pProgress->shown.insert(&dialog, shown);
    // Lets the window paint before the caller goes on with its work.
    QApplication::processEvents();
}

void CAppWidgetsHost::UpdateProgress(CAppDlgProgress& dialog)
{
    const auto found = m_pProgress->shown.constFind(&dialog);
    if (found == m_pProgress->shown.constEnd())
        return;
    found.value()->window->Refresh();
    // The map entry is not used after this, since a handler run here may close the dialog.
    QApplication::processEvents();
}

void CAppWidgetsHost::PumpProgress(CAppDlgProgress&)
{
    QApplication::processEvents();
}

void CAppWidgetsHost::OnIdle()
{
    QCoreApplication::sendPostedEvents();
}

void CAppWidgetsHost::CloseProgress(CAppDlgProgress& dialog)
{
    // The entry leaves the map before the window is destroyed; an unknown dialog gives null, so
    // closing twice does nothing.
    const std::shared_ptr<ProgressWindows::Shown> shown = m_pProgress->shown.take(&dialog);
    if (!shown)
        return;
    shown->window.reset();
    if (shown->ownerDisabled && shown->owner)
        shown->owner->setEnabled(true);
}

QWidget* CAppWidgetsHost::GetProgressWindow(const CAppDlgProgress& dialog) const
{
    const auto found = m_pProgress->shown.constFind(&dialog);
    return found == m_pProgress->shown.constEnd() ? nullptr : found.value()->window.get();
}

bool CAppWidgetsHost::IsKeyDown(Key key)
{
    // Asks for the keys held at this moment, not those of the last event handled.
    const Qt::KeyboardModifiers held = QApplication::queryKeyboardModifiers();
    switch (key) {
    case KEY_LEFT_SHIFT:
        return held.testFlag(Qt::ShiftModifier);
    case KEY_LEFT_CONTROL:
        return held.testFlag(Qt::ControlModifier);
    }
    return false;
}

int CAppWidgetsHost::RunSheet(CAppSheet& sheet)
{
    CAppSheetDialog window(sheet, QApplication::activeModalWidget());
    return window.Run();
}

CAppImageList* CAppWidgetsHost::CreateImageList()
{
    return new CAppWidgetsImageList;
}

// Qt stacks override cursors, so each call with true needs one with false.
void CAppWidgetsHost::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
