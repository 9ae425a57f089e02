#pragma once
// The modeless wait window of the long EDS library operations: a title
// line and a status line, updated as the work goes on. While it is open
// its owner (the given window, else the application's active window) is
// disabled; Escape does not close it.

#include <QDialog>
#include <QPointer>

class QLabel;

class CDlgWaitEds : public QDialog
{
public:
    explicit CDlgWaitEds(QWidget* owner = nullptr);
    ~CDlgWaitEds() override;

    // Disables the owner and shows the window.
    void Create();
    // Each first handles the events waiting, so the window is drawn.
    void SetTitle(const QString& text);
    void SetStatus(const QString& text);
    // Enables the owner again and closes the window.
    void DestroyWindow();

protected:
    void reject() override {}

private:
    QPointer<QWidget> m_pOwner;
    QPointer<QWidget> m_pDisabled;
    QLabel* m_pTitle;
    QLabel* m_pStatus;
};
