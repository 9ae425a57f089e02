#pragma once
// The graphical host's answers to the framework core: the modifier keys as
// Qt reads them, the wait cursor, and an image list whose pictures come from
// the icon table. The console sets it at start.

#include "CAppHostInterface.h"
#include "CAppWidgetsImageList.h"
#include "KORVO_Kel_export.h"

#include <memory>

class KORVO_KEL_EXPORT CAppWidgetsHost : public CAppHostInterface
{
public:
    CAppWidgetsHost();
    virtual ~CAppWidgetsHost();
    CAppWidgetsHost(const CAppWidgetsHost&) = delete;
    CAppWidgetsHost& operator=(const CAppWidgetsHost&) = delete;

    // Either SHIFT (or CONTROL) key: Qt does not tell left from right.
    bool IsKeyDown(Key key) override;
    // The sheet's window, modal over the modal window there is (a sheet
    // window opened from a sheet window cascades).
    int RunSheet(CAppSheet& sheet) override;
    CAppImageList* CreateImageList() override;
    void SetWaitCursor(bool on) override;
    // The progress window over the active window, which is disabled while
    // it shows (and enabled again only when it was enabled before); every
    // update lets the waiting events through.
    void ShowProgress(CAppDlgProgress& dialog) override;
    void UpdateProgress(CAppDlgProgress& dialog) override;
    void CloseProgress(CAppDlgProgress& dialog) override;
    void PumpProgress(CAppDlgProgress& dialog) override;
    // Delivers the posted events, the windows' repaints among them; input
    // waits for the event loop.
    void OnIdle() override;
    // The window shown for the dialog, or null.
    QWidget* GetProgressWindow(const CAppDlgProgress& dialog) const;

private:
    struct ProgressWindows;
    std::unique_ptr<ProgressWindows> m_pProgress;
};
