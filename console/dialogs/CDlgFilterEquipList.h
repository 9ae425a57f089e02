#pragma once
// The device library's sort dialog: the sort options the protocol library
// offers (at most 10), the current one selected; OK on another option hands
// its index to the library.

#include <QDialog>

class CAccessDLL;
class QTreeWidget;

class CDlgFilterEquipList : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 175;
    static constexpr unsigned kListId = 5244;
    static constexpr int kEndOfOptions = 255;

    // The binding may be null: the list stays empty and OK changes nothing.
    explicit CDlgFilterEquipList(CAccessDLL* binding, QWidget* parent = nullptr);

    // Fills the list; false without a binding.
    bool OnInitDialog();
    bool IsChanged() const { return m_bChanged != 0; }
    QTreeWidget* GetList() const { return m_pList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOK();

    QTreeWidget* m_pList = nullptr;
    int m_nCurrent = 0;
    CAccessDLL* m_pBinding;
    int m_bChanged = 0;
    bool m_bInitialised = false;
};
