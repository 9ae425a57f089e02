#pragma once
// One page of the framework's property sheet, driven by its link: the
// link's OnInit at the first display, OnActive at every activation, OnExit
// when it is left; tooltips and timer ticks go to the link too.

#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QString>
#include <QWidget>

class CAppLnkWnd;
class CAppResources;
class CAppSheet;

class KORVO_KEL_EXPORT CAppPage : public QWidget
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppPage)

public:
    // The longest tooltip text shown, in characters.
    static constexpr int kToolTipLength = 79;
    static constexpr int kTimerId = 1;

    explicit CAppPage(CAppLnkWnd* link = nullptr);
    ~CAppPage() override;

    CAppLnkWnd* GetLink() const { return m_pLink; }
    QString GetName() const { return m_strTitle; }
    // An empty title is logged and becomes "Value".
    void SetTitle(const QString& title);
    void SetSheet(CAppSheet* sheet) { m_pSheet = sheet; }
    CAppSheet* GetSheet() const { return m_pSheet; }
    // The link's read-only bit.
    int IsReadOnly() const;
    void SetWaitActive(int wait) { m_bWaitActive = wait; }
    int IsWaitActive() const { return m_bWaitActive; }
    int IsInitialised() const { return m_bInitialised; }

    // The first display: the link's OnInit; 0 when the page failed (an
    // empty title or a link that refuses).
    int OnInitDialog();
    // An activation: the link fills the controls.
    int OnSetActive();
    // Leaving the page: the link's exit; 0 keeps the page.
    int OnKillActive();
    int OnExit();
    // 0 to go on, -1 to stay.
    int OnWizardBack();
    int OnWizardNext();
    void OnCancelPage();
    void StartTimer(unsigned milliseconds);
    void StopTimer();
    void LockButton();
    void UnLockButton();
    // The focus to the next (or previous) control of the page.
    void MoveFocus(bool next) { focusNextPrevChild(next); }
    // The link's tooltip of the control, cut to 79 characters (empty: none).
    QString ToolTipText(unsigned controlId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    void WatchToolTips(QWidget* parent);

    QString m_strTitle;
    CAppLnkWnd* m_pLink;
    CAppSheet* m_pSheet = nullptr;
    int m_nTimerId = 0;
    int m_bTimerBusy = 0;
    int m_bWaitActive = 1;
    int m_bInitialised = 0;
};
