#pragma once
// The items declaration sheet: up to four pages of a module's I/O areas
// (bits and bytes of its input and output), OK, Cancel and Help. It keeps
// the module's item name root as it was, to put it back on Cancel.

#include "ItemUi.h"

#include <QDialog>
#include <QStringList>

class CItemAddPage;
class QTabWidget;
struct st_module;
struct st_topic;

class CItemAddProp : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTitleText = 33670;

    CItemAddProp(const QString& title, const ItemUi& ui, QWidget* parent = nullptr);

    // Appends the page under its tab caption.
    void AddPage(CItemAddPage* page, const QString& caption);
    // Saves the module's root and starts the first page.
    void OnInitDialog();

    QStringList m_astrCaptions;
    QString m_strSavedRoot;
    st_topic* m_pDevice = nullptr;
    st_module* m_pModule = nullptr;

    // Cancel, the Escape key and closing the window: the saved root back.
    void reject() override;

    QTabWidget* GetTabs() const { return m_pTabs; }
    CItemAddPage* GetPage(int index) const;
    int GetPageCount() const;

private:
    void OnOK();
    void OnTabChanged(int index);

    ItemUi m_ui;
    QTabWidget* m_pTabs = nullptr;
    int m_nActive = -1;
};
