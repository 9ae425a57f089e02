#pragma once
// The framework's property sheet: the title, buttons, read-only state, exit
// rule and pages of one sheet. The host shows it (CAppHostInterface::
// RunSheet), so that the core builds and runs sheets without widgets. The
// operations on its page windows and its window (the pages' exits, the
// end of the sheet, the buttons' states) are built with the widgets.

#include "KORVO_Kel_export.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class CAppLnkSheet;
class CAppPage;
class CAppRuleCheckParam;
class CAppSheetDialog;

class KORVO_KEL_EXPORT CAppSheet
{
public:
    explicit CAppSheet(int mode = 0);
    virtual ~CAppSheet();
    CAppSheet(const CAppSheet&) = delete;
    CAppSheet& operator=(const CAppSheet&) = delete;

    // The end codes of a sheet.
    enum : int { END_OK = 1, END_CANCEL = 2, END_PREVIOUS = 500, END_NEXT = 501 };
    // The pixels a sheet opened from a sheet is moved right and down.
    static constexpr int kCascadeOffset = 20;

    // Single- (0) or multi-line (1) tabs for the sheets opened afterwards.
    static void SetModeMultiLine(int multiLine);
    static int IsModeMultiLine();
    // The next sheet constructed has no Cancel (and no close box); the one
    // after it has Cancel again.
    static void DisableCancel();

    int GetMode() const { return m_nMode; }
    void SetName(const QString& name) { m_strName = name; }
    QString GetName() const { return m_strName; }
    // A read-only sheet edits nothing.
    void SetReadOnly(int readOnly) { m_bReadOnly = readOnly != 0; }
    int IsReadOnly() const { return m_bReadOnly ? 1 : 0; }
    // The buttons that step to the next or previous tree item, OK and
    // Help: the flag is kept and, once the buttons exist, applied at once.
    void EnableNext(int enable);
    void EnablePrevious(int enable);
    void EnableOk(int enable);
    void EnableHelp(int enable);
    int IsNextEnabled() const { return m_bNext ? 1 : 0; }
    int IsPreviousEnabled() const { return m_bPrevious ? 1 : 0; }
    int IsOkEnabled() const { return m_bOk ? 1 : 0; }
    int IsHelpEnabled() const { return m_bHelp ? 1 : 0; }
    int IsCancelAllowed() const { return m_bCancelAllowed ? 1 : 0; }
    // 1: OK becomes "&Close" in the place of Cancel, which is hidden.
    void EnableClose(int close) { m_bClose = close != 0; }
    int IsCloseMode() const { return m_bClose ? 1 : 0; }
    // Locked: OK, Next and Previous are disabled whatever their flags.
    void LockButton();
    void UnLockButton();
    int IsLocked() const { return m_bLocked ? 1 : 0; }
    // The button set of a sheet that acts on a device online: the sheet's
    // own OK, and Enter does nothing.
    void SetOnlineAction() { m_bOnlineAction = true; }
    int IsOnlineAction() const { return m_bOnlineAction ? 1 : 0; }
    void SetButtonNameHelp(const QString& caption) { m_strHelpButton = caption; }
    QString GetButtonNameHelp() const { return m_strHelpButton; }
    // Takes the rule that validates the sheet when it closes; a rule set
    // before is deleted.
    void SetRuleExit(CAppRuleCheckParam* rule);
    CAppRuleCheckParam* GetRuleExit() const { return m_pRuleExit.get(); }
    void SetShiftPos(int offset) { m_nShiftPos = offset; }
    int GetShiftPos() const { return m_nShiftPos; }
    // Where the sheet stood when it last ended with OK, Previous or Next.
    int IsPlaceRemembered() const { return m_bPlaceRemembered ? 1 : 0; }
    QRect GetRememberedRect() const { return m_RememberedRect; }
    void SetCurrentPageName(const QString& name) { m_strLastPageName = name; }
    // Sets the index and empties the name.
    void SetCurrentPageNumber(unsigned index);
    QString GetCurrentPageName() const { return m_strLastPageName; }
    int GetCurrentPageNumber() const { return m_nLastPage; }

    // The page windows, with the view index each has in its link; the
    // sheet owns them and deletes them when it has run (RemoveAll).
    void AddAppPage(CAppPage* page, unsigned viewIndex);
    int GetAppPageCount() const { return static_cast<int>(m_AppPages.size()); }
    // -1: the active page; null past the pages.
    CAppPage* GetAppPage(int index) const;
    // -1: the active page's; 0 past the recorded indexes.
    unsigned GetLnkIndex(int index) const;
    int GetActivePage() const { return m_nActivePage; }
    void SetActivePage(int index) { m_nActivePage = index; }
    void RemoveAll();

    // Ends the sheet: Cancel (2) when allowed, after the pages' cancel
    // hooks; any other code only when the active page, each page never
    // shown (unless read-only) and the exit rule accept.
    void EndDialog(int code);
    // The window that shows the sheet while it runs, or null.
    void SetWindow(CAppSheetDialog* window) { m_pWindow = window; }
    CAppSheetDialog* GetWindow() const { return m_pWindow; }

    // The pages, in the order they were added; they stay their creator's.
    void AddPage(CAppLnkSheet* page);
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    CAppLnkSheet* GetPage(int index) const;
    // Lets go of every page (they are not deleted).
    void RemovePages() { m_Pages.clear(); }

    // Shows the sheet modally through the host and gives the dialog result
    // (2: cancelled; also when no host shows sheets); the pages are removed
    // and the page windows deleted afterwards.
    virtual int DoModal();

private:
    // The window's buttons take the flags (no window: nothing).
    void ApplyButtons();

    int m_nMode;
    QString m_strName;
    bool m_bReadOnly = false;
    bool m_bNext = false;
    bool m_bPrevious = false;
    bool m_bOk = true;
    bool m_bHelp = false;
    bool m_bCancelAllowed;
    bool m_bClose = false;
    bool m_bLocked = false;
    bool m_bOnlineAction = false;
    int m_nShiftPos = kCascadeOffset;
    bool m_bPlaceRemembered = false;
    QRect m_RememberedRect;
    QString m_strLastPageName;
    int m_nLastPage = 0;
    std::vector<CAppPage*> m_AppPages;
    std::vector<unsigned> m_LinkIndex;
    int m_nActivePage = 0;
    CAppSheetDialog* m_pWindow = nullptr;
    QString m_strHelpButton;
    std::unique_ptr<CAppRuleCheckParam> m_pRuleExit;
    std::vector<CAppLnkSheet*> m_Pages;
};

namespace kel::detail {

// Makes the sheet let go of its pages when it goes out of scope.
class PagesOfSheet
{
public:
    explicit PagesOfSheet(CAppSheet* sheet) : m_sheet(sheet) {}
    ~PagesOfSheet()
    {
        if (m_sheet)
            m_sheet->RemovePages();
    }
    PagesOfSheet(const PagesOfSheet&) = delete;
    PagesOfSheet& operator=(const PagesOfSheet&) = delete;

private:
    CAppSheet* m_sheet;
};

} // namespace kel::detail
