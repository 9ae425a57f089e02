#pragma once
// The item properties sheet: the identification and customisation pages of
// one item, with Previous and Next to walk to the item above or below, or
// the customisation page of several items. It ends with OK, Cancel, 500
// (Previous) or 501 (Next); ending with Previous or Next it keeps its place
// on the screen and its page, for the next sheet to open there.

#include "ItemUi.h"

#include <QDialog>
#include <QRect>

class CTagPage;
class QPushButton;
class QTabWidget;

class CTagSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTitleText = 7025;
    static constexpr int kPrevious = 500;
    static constexpr int kNext = 501;
    static constexpr int kButtonWidth = 74;

    CTagSheet(const QString& title, const ItemUi& ui, QWidget* parent = nullptr);

    void AddPage(CTagPage* page, const QString& caption);
    // Places the window and its buttons and starts the active page.
    void OnInitDialog();

    bool m_bHasNext = false;
    bool m_bHasPrevious = false;
    bool m_bSeveral = false;
    QRect m_rectSaved;
    bool m_bRectValid = false;
    int m_nActivePage = 0;

    QTabWidget* GetTabs() const { return m_pTabs; }
    CTagPage* GetPage(int index) const;
    QPushButton* GetButton(int id) const;

private:
    void OnTabChanged(int index);
    void OnOK();
    void OnStep(int result);

    ItemUi m_ui;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    int m_nShown = -1;
    bool m_bTurning = false;
};
