#pragma once
// The window of the progress dialog (dialog 13576): a small looping
// animation of our own, the status line, the bar with its percentage and
// Cancel, which only records the request. The widgets host makes one for
// each dialog it shows.

#include "KORVO_Kel_export.h"

#include <QBuffer>
#include <QByteArray>
#include <QDialog>

class CAppDlgProgress;
class QLabel;
class QMovie;
class QProgressBar;

class KORVO_KEL_EXPORT CAppDlgProgressWindow : public QDialog
{
public:
    static constexpr unsigned kDialog = 13576;

    explicit CAppDlgProgressWindow(CAppDlgProgress& dialog, QWidget* owner = nullptr);
    ~CAppDlgProgressWindow() override;

    // The bar, the percentage and the status from the dialog.
    void Refresh();
    // Cancel and Esc: the request is recorded, the window stays.
    void reject() override;

    // The frames of the animation, as an animated GIF.
    static QByteArray MakeClip();

private:
    CAppDlgProgress& m_Dialog;
    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QLabel* m_pStatus;
    QLabel* m_pAnimation;
    QByteArray m_Clip;
    QBuffer m_ClipDevice;
    QMovie* m_pMovie;
};
