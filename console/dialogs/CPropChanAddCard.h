#pragma once
// The sheet through which an element of the configuration workspace is
// added or its properties changed: one tab holding the element page, OK in
// the place of Cancel, Cancel in the place of Apply, Apply hidden.

#include <QDialog>
#include <QStringList>

#include <functional>

class CPageBoard;
class QPushButton;
class QTabWidget;

class CPropChanAddCard : public QDialog
{
    Q_OBJECT

public:
    CPropChanAddCard(const QString& title, CPageBoard* page, const QString& pageTitle,
                     std::function<void()> openHelp, bool diagnosticMode, QWidget* parent = nullptr);

    CPageBoard* GetPage() const { return m_pPage; }
    QTabWidget* GetTabs() const { return m_pTabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnOK();

    CPageBoard* m_pPage;
    QStringList m_titles;
    std::function<void()> m_openHelp;
    bool m_bDiagnosticMode;
    bool m_bInitialised = false;
    QTabWidget* m_pTabs = nullptr;
};
