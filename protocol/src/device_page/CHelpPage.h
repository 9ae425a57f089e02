#pragma once
// The base of every page of the device sheets (the offline device pages
// and the online pages): the calls the sheet makes on it, in the order a
// property sheet makes them, and the one call through which Cancel stops
// what the page has running.
//
//   OnInitDialog   the first display: the items of the page's dialog
//                  template, then the page's own set-up
//   OnSetActive    every activation: the page fills its controls
//   UpdateData(1)  before the sheet ends with OK, Previous or Next: the
//                  controls are read into the page's members
//   OnKillActive   leaving the page (another tab, OK, Previous, Next): the
//                  page stores what it shows; 0 keeps the sheet on it
//   StopRunningWork Cancel (the button, Escape, the close box): the page
//                  is not validated but stops its running work (a ping, a
//                  timer, a tree it fills) before it is destroyed
//
// A page that is closed closes its sheet as Cancel.

#include <QString>
#include <QWidget>

class CNextPrevSheet;

class CHelpPage : public QWidget
{
public:
    CHelpPage();
    // The page of the dialog template: its items are built from the
    // template registered for the id when the page first shows.
    explicit CHelpPage(unsigned dialogId);
    ~CHelpPage() override;

    unsigned GetDialogId() const { return m_nDialogId; }
    // The tab's text.
    QString GetTitle() const { return windowTitle(); }
    void SetTitle(const QString& title) { setWindowTitle(title); }
    // The class name the sheet remembers the active page by; the run-time
    // class of the page unless it names another.
    virtual QString GetPageClassName() const;
    // Set by the sheet's AddPage: the page has a Help button.
    void SetHasHelp(int hasHelp) { m_bHasHelp = hasHelp; }
    int HasHelp() const { return m_bHasHelp; }
    // The sheet that holds the page, or null.
    CNextPrevSheet* GetSheet() const;
    int IsInitialised() const { return m_bInitialised; }

    // The sheet's calls; each answers 1 to go on (see above).
    virtual int OnInitDialog();
    virtual int OnSetActive();
    virtual int OnKillActive();
    virtual int UpdateData(int save);
    virtual void StopRunningWork();

    // The first display, once: the template's items and OnInitDialog.
    int InitOnce();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kItemMargin = 8;
    void fitBuiltItems();

    unsigned m_nDialogId = 0;
    int m_bHasHelp = 0;
    int m_bInitialised = 0;
};
