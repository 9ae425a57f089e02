#pragma once
// The window of the framework's property sheet: the pages as tabs and the
// sheet's own button row (Previous and Next at the left; OK, Cancel and
// Help at the right). The sheet object keeps the state; the window shows
// it and hands every command to CAppSheet::EndDialog. Qt's tab bar has no
// rows: in multi-line mode the tabs are buttons in rows above the pages;
// in single-line mode the one row of tabs scrolls.

#include "KORVO_Kel_export.h"

#include <QDialog>
#include <QPointer>

class CAppPage;
class CAppSheet;
class QButtonGroup;
class QPushButton;
class QTabWidget;

class KORVO_KEL_EXPORT CAppSheetDialog : public QDialog
{
public:
    // The control ids of the buttons.
    enum : unsigned {
        ID_OK = 1,
        ID_CANCEL = 2,
        ID_PREVIOUS = 1000,
        ID_NEXT = 1001,
        ID_OWN_OK = 1002,
        ID_CANCEL_COMMAND = 1003,
        ID_HELP = 1004
    };

    // A parent that is a sheet window places this one 20 pixels (the
    // sheet's cascade offset) right of and below it.
    explicit CAppSheetDialog(CAppSheet& sheet, QWidget* parent = nullptr);
    ~CAppSheetDialog() override;

    // Builds the buttons and tabs, places the window and shows the first
    // page: 0 when the sheet could not be set up (it then ends as
    // cancelled).
    int OnInitDialog();
    // Shown without a modal loop (tests): the end code is Result() once it
    // ended.
    void Open();
    // Runs modally and gives the end code.
    int Run();
    // Ends the window with the code, whatever the pages say.
    void Finish(int code);
    int IsFinished() const { return m_bFinished; }
    int Result() const { return m_nResult; }

    // A command as the buttons and keys give it.
    void OnCommand(unsigned id);
    // The buttons take the sheet's flags.
    void ApplyButtons();
    // Makes the page the active one (its first display and activation).
    void ActivatePage(int index);
    QPushButton* GetButton(unsigned id) const;
    QTabWidget* GetTabs() const { return m_pTabs; }
    // The tab buttons of multi-line mode (null in single-line mode).
    QButtonGroup* GetTabRows() const { return m_pTabRows; }
    CAppSheetDialog* GetParentSheet() const { return m_pParentSheet; }

    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* MakeButton(unsigned id, unsigned textId);
    void InitButton();
    void Place();
    void OnTabChanged(int index);
    void ShowPage(int index);
    void OnClickHelp();
    void BuildTabRows();

    CAppSheet& m_Sheet;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pOwnOk = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    QButtonGroup* m_pTabRows = nullptr;
    QPointer<CAppSheetDialog> m_pParentSheet;
    int m_bButtonsCreated = 0;
    int m_bSwitching = 0;
    int m_bFinished = 0;
    int m_nResult = 0;
};
