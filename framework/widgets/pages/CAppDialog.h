#pragma once
// A modal dialog driven by a link as a page is: its template by dialog id,
// the link's OnUserInit and OnActive when it opens, its exit through the
// link, and timer ticks to the link's OnUserTimer.

#include "KORVO_Kel_export.h"

#include <QDialog>
#include <QString>

class CAppLnkWnd;

class KORVO_KEL_EXPORT CAppDialog : public QDialog
{
public:
    static constexpr int kTimerId = 1;

    explicit CAppDialog(CAppLnkWnd& link, QWidget* parent = nullptr);
    ~CAppDialog() override;

    // The template and the title.
    void SetResource(unsigned dialogId, const QString& name);
    QString GetName() const { return m_strName; }
    unsigned GetDialogId() const { return m_nDialogId; }
    int IsReadOnly() const { return 0; }
    int OnExit();
    void StartTimer(unsigned milliseconds);
    void StopTimer();

    // The items of the template, the title, the link's initialisation and
    // activation: 0 (the dialog ended as cancelled) when the name is empty
    // or the link refuses.
    virtual int OnInitDialog();
    // Shown without a modal loop (tests), and modally.
    void Open();
    int Run();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CAppLnkWnd& m_Link;
    QString m_strName;
    unsigned m_nDialogId = 0;
    int m_nTimerId = 0;
    int m_bTimerBusy = 0;
    int m_bInitialised = 0;
};
