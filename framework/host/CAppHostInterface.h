#pragma once
// What the framework core asks of the graphical host without depending on
// it: the state of the modifier keys, the modal run of a property sheet, the
// image list of tree icons, the wait cursor, the progress dialog and the
// idle processing. The GUI
// sets its implementation once at start; tests set a scripted one. Without
// a host the core answers as a host that shows nothing would: no key held,
// every sheet cancelled, icons counted without pictures.

#include "KORVO_Kel_export.h"

class CAppDlgProgress;
class CAppImageList;
class CAppSheet;

class KORVO_KEL_EXPORT CAppHostInterface
{
public:
    // The keys the framework asks about. On Linux the keyboard modifiers do
    // not tell the left key from the right one: a host that answers from
    // them answers for either key.
    enum Key { KEY_LEFT_SHIFT = 0, KEY_LEFT_CONTROL = 1 };

    // Whether the key is held down now.
    virtual bool IsKeyDown(Key key) = 0;
    // Shows the sheet modally and returns the dialog result (1 OK, 2
    // cancelled). The pages are the sheet's (CAppSheet::GetPage).
    virtual int RunSheet(CAppSheet& sheet) = 0;
    // A new image list of 16 x 16 icons with mask, owned by the caller; null
    // lets the core keep its own list without pictures.
    virtual CAppImageList* CreateImageList() { return nullptr; }
    // The wait cursor, on while a long step runs.
    virtual void SetWaitCursor(bool on) { (void)on; }
    // The modeless progress dialog: shown, updated after each change of its
    // range, position or status, and closed.
    virtual void ShowProgress(CAppDlgProgress& dialog) { (void)dialog; }
    virtual void UpdateProgress(CAppDlgProgress& dialog) { (void)dialog; }
    virtual void CloseProgress(CAppDlgProgress& dialog) { (void)dialog; }
    // Lets the events that wait through, so that the window repaints and
    // Cancel can be pressed.
    virtual void PumpProgress(CAppDlgProgress& dialog) { (void)dialog; }
    // The program's idle processing, once, as when no event waits: what is
    // posted is delivered (repaints and updates of the windows' state) and
    // no input is read.
    virtual void OnIdle() {}

    // The host in use, or null; the host stays its owner's.
    static void SetPtr(CAppHostInterface* host);
    static CAppHostInterface* GetPtr();
    // The host's answer, false without a host.
    static bool KeyDown(Key key);
    // The host's idle processing, once; nothing without a host.
    static void RunIdle();

protected:
    ~CAppHostInterface() = default;
};

namespace kel::detail {

// Shows the host's wait cursor for the life of the object.
class KORVO_KEL_EXPORT WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace kel::detail
