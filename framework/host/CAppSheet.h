#pragma once
// The framework's property sheet: the title, buttons, read-only state, exit
// rule and pages of one sheet. The host shows it (CAppHostInterface::
// RunSheet), so that the core builds and runs sheets without widgets.

#include "KORVO_Kel_export.h"

#include <QString>

#include <memory>
#include <vector>

class CAppLnkSheet;
class CAppRuleCheckParam;

class KORVO_KEL_EXPORT CAppSheet
{
public:
    explicit CAppSheet(int mode = 0);
    virtual ~CAppSheet();
    CAppSheet(const CAppSheet&) = delete;
    CAppSheet& operator=(const CAppSheet&) = delete;

    // Single- (0) or multi-line (1) tabs for the sheets opened afterwards.
    static void SetModeMultiLine(int multiLine);
    static int IsModeMultiLine();

    int GetMode() const { return m_nMode; }
    void SetName(const QString& name) { m_strName = name; }
    QString GetName() const { return m_strName; }
    // A read-only sheet edits nothing.
    void SetReadOnly(int readOnly) { m_bReadOnly = readOnly != 0; }
    int IsReadOnly() const { return m_bReadOnly ? 1 : 0; }
    // The buttons that step to the next or previous tree item.
    void EnableNext(int enable) { m_bNext = enable != 0; }
    void EnablePrevious(int enable) { m_bPrevious = enable != 0; }
    int IsNextEnabled() const { return m_bNext ? 1 : 0; }
    int IsPreviousEnabled() const { return m_bPrevious ? 1 : 0; }
    // The button set of a sheet that acts on a device online.
    void SetOnlineAction() { m_bOnlineAction = true; }
    int IsOnlineAction() const { return m_bOnlineAction ? 1 : 0; }
    void SetButtonNameHelp(const QString& caption) { m_strHelpButton = caption; }
    QString GetButtonNameHelp() const { return m_strHelpButton; }
    // Takes the rule that validates the sheet when it closes; a rule set
    // before is deleted.
    void SetRuleExit(CAppRuleCheckParam* rule);
    CAppRuleCheckParam* GetRuleExit() const { return m_pRuleExit.get(); }

    // The pages, in the order they were added; they stay their creator's.
    void AddPage(CAppLnkSheet* page);
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    CAppLnkSheet* GetPage(int index) const;
    // Lets go of every page (they are not deleted).
    void RemovePages() { m_Pages.clear(); }

    // Shows the sheet modally through the host and gives the dialog result
    // (2: cancelled; also when no host shows sheets); the pages are removed
    // afterwards.
    virtual int DoModal();

private:
    int m_nMode;
    QString m_strName;
    bool m_bReadOnly = false;
    bool m_bNext = false;
    bool m_bPrevious = false;
    bool m_bOnlineAction = false;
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
