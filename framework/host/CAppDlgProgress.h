#pragma once
// The modeless progress dialog of a long command that runs on the user-
// interface thread: title, range, position, step, status text and the
// user's cancel. The host shows it (its owner disabled meanwhile) and lets
// pending events through at every update; the command drives it and polls
// CheckCancelButton.

#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppDlgProgress
{
public:
    CAppDlgProgress();
    virtual ~CAppDlgProgress();
    CAppDlgProgress(const CAppDlgProgress&) = delete;
    CAppDlgProgress& operator=(const CAppDlgProgress&) = delete;

    // Shows the dialog with the title (its owner is disabled meanwhile).
    void Run(const QString& title);
    // Closes it; also done when the dialog goes away.
    void Close();
    int IsRunning() const { return m_bRunning ? 1 : 0; }

    // The position becomes the lower bound.
    void SetRange(int lower, int upper);
    void SetPos(int position);
    void SetStep(int step) { m_nStep = step; }
    int GetStep() const { return m_nStep; }
    // The position moves on by the step.
    void StepIt();
    void SetStatus(const QString& status);
    // The position as a whole percent of the range, rounded: 0 for an
    // empty range or a position below it, 100 (and a log line) above it.
    // Computed in 64 bits, so that no range overflows.
    unsigned GetPercent() const;
    // Lets pending events through, then answers whether Cancel was pressed
    // since the last call (each press is reported once).
    int CheckCancelButton();
    void DestroyWindow() { Close(); }
    QString GetTitle() const { return m_strTitle; }
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    int GetPos() const { return m_nPos; }
    QString GetStatus() const { return m_strStatus; }

    // The host's Cancel button calls Cancel; the command polls IsCancelled.
    void Cancel() { m_bCancelled = true; }
    int IsCancelled() const { return m_bCancelled ? 1 : 0; }

private:
    void Update();

    QString m_strTitle;
    QString m_strStatus;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 10;
    bool m_bRunning = false;
    bool m_bCancelled = false;
};
