#pragma once
// The property sheet of a configuration tree node: the pages as tabs, OK,
// Cancel and Help at the right of the button row and, mirrored at its left,
// Previous (500) and Next (501), which end the sheet with their own end
// codes so that the caller walks on to the neighbouring node. End codes:
// 1 OK, 2 Cancel, 500 Previous, 501 Next.
//
// The sheet remembers the run-time class of the page that was active when
// it ended; a sheet given that name before it runs opens on the first page
// of the same class. The close box, Escape and Cancel all end it as Cancel,
// which stops the active page's running work; every other end has the
// active page take its data and accept being left first. F1 is Help. Run it
// modally (DoModal) or, in tests, shown without a modal loop (Open).
//
// The buttons are children named by their ids: "1", "2", "9", "500",
// "501".

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class CHelpPage;
class QPushButton;
class QTabWidget;

class CNextPrevSheet : public QDialog
{
public:
    enum : int { ID_OK = 1, ID_CANCEL = 2, ID_HELP = 9, ID_PREVIOUS = 500, ID_NEXT = 501 };
    enum : int { END_OK = 1, END_CANCEL = 2, END_PREVIOUS = 500, END_NEXT = 501 };
    static constexpr int kNavigationWidth = 74;

    explicit CNextPrevSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    CNextPrevSheet(unsigned captionId, QWidget* parent, int firstPage);
    ~CNextPrevSheet() override;

    // 0 for a null page; otherwise the page gets its Help button and joins
    // the tabs (the sheet then owns it); 1.
    int AddPage(CHelpPage* page);
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    CHelpPage* GetPage(int index) const;
    CHelpPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    // Leaves the active page (which may refuse: false) for the page.
    bool SetActivePage(int index);

    void SetRememberedPage(const QString& className) { m_strRememberedPage = className; }
    QString GetRememberedPage() const { return m_strRememberedPage; }
    void SetHasNext(int hasNext) { m_bHasNext = hasNext; }
    void SetHasPrevious(int hasPrevious) { m_bHasPrevious = hasPrevious; }
    int HasNext() const { return m_bHasNext; }
    int HasPrevious() const { return m_bHasPrevious; }
    // Previous and Next stay visible but disabled: the sheet can only end
    // with OK or Cancel.
    void DisableNavigation();

    // The one way the sheet ends; false when it stays open (no active page,
    // or the active page refused its data or being left).
    bool EndSheet(int code);
    // A command as the buttons give it.
    void OnCommand(int id);
    // Runs modally; the end code.
    int DoModal();
    // Shown without a modal loop; IsFinished and Result once it ended.
    void Open();
    int IsFinished() const { return m_bFinished; }
    int Result() const { return m_nResult; }
    QPushButton* GetButton(int id) const;
    QTabWidget* GetTabs() const { return m_pTabs; }

    void reject() override;

protected:
    // Before the sheet shows: the remembered page opened, Previous and Next
    // made and set, the buttons' texts. 1.
    virtual int OnInitDialog();
    // OK (command 1): the sheet ends with 1.
    virtual void OnOK();
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* MakeButton(int id);
    void Build();
    void OnHelp();
    void OnTabChanged(int index);
    bool ActivateShown(int index);
    void Finish(int code);

    QTabWidget* m_pTabs = nullptr;
    QList<QPointer<CHelpPage>> m_Pages;
    QString m_strRememberedPage;
    int m_bHasNext = 0;
    int m_bHasPrevious = 0;
    int m_nFirstPage = 0;
    int m_nActive = -1;
    int m_bSwitching = 0;
    int m_bInitialised = 0;
    int m_bFinished = 0;
    int m_nResult = 0;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
};
