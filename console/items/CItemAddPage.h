#pragma once
// One page of the items declaration sheet (template 102): a map of one I/O
// area of a module, a row per bit (bit pages) or per byte (numeric pages).
// The user selects a run of free rows and defines one or several single
// items or one array on it, or selects items and deletes them. Items are
// made at once in the module's item list, marked added; existing items
// deleted are only marked, until the sheet closes.

#include "ItemUi.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

#include <array>

class CInterfaceTag;
class CItemNameDlg;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct st_module;
struct st_tag;
struct st_topic;

// Every item name of a device to its record.
using ItemNameMap = QHash<QString, st_tag*>;

class CItemAddPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 102;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kButtonDelayMs = 50;

    CInterfaceTag* m_pItems = nullptr;
    st_topic* m_pDevice = nullptr;
    st_module* m_pModule = nullptr;
    ItemNameMap* m_pNames = nullptr;
    bool m_bListStyle = false;

    // The page's start, once, when it is first shown.
    void OnInitDialog();
    bool IsStarted() const { return m_bStarted; }
    // Leaving the tab: the root edit reaches the module.
    void OnKillActive();
    void OnSetActive();
    // The root edit's text into the module.
    void StoreRoot();

    QTreeWidget* GetList() const { return m_pList; }
    QPushButton* GetDefineButton() const { return m_pDefine; }
    QPushButton* GetDeleteButton() const { return m_pDelete; }
    QLineEdit* GetRootEdit() const { return m_pRoot; }
    QTimer& GetButtonTimer() { return m_buttonTimer; }
    int RowImage(int row) const;
    QString RowName(int row) const;
    int RowCount() const { return m_nRows; }

    void OnDefine();
    void OnDelete();
    void UpdateButtons();

protected:
    CItemAddPage(const ItemUi& ui, quint32 direction, bool bits, unsigned helpId, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs the page's name dialog: the accepted name, the mode and data type.
    struct Definition
    {
        QString name;
        bool array = false;
        quint32 dataType = 0;
    };
    virtual bool AskNames(int first, int count, Definition& definition) = 0;
    // Gives a name dialog the selection and the page's module.
    CItemNameDlg& FillNameDialog(CItemNameDlg& dialog, int first, int count) const;

    ItemUi m_ui;
    quint32 m_nDirection;
    bool m_bBits;

private:
    void InsertColumns();
    void InsertRows();
    void ShowItem(const st_tag& item);
    void SetRow(int row, int image, const QString& name);
    void FitNameColumn();
    QList<int> SelectedRows() const;
    void CutSelection();
    void OnClicked();
    void OnActivated();
    st_tag* NewRecord(quint32 dataType, quint32 kind, int place, quint32 count, const QString& name);
    void DefineArray(const Definition& definition, int first, int count, int size);
    void DefineSingles(const Definition& definition, int first, int count, int size);
    // Rows an item covers on this page.
    int RowsOf(const st_tag& item) const;
    st_tag* ItemOfRow(int row) const;
    bool DeleteRowItem(int row, int& nextRow, bool& refused);

    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pDefine = nullptr;
    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pRoot = nullptr;
    QLabel* m_pHelp = nullptr;
    unsigned m_nHelpId;
    int m_nRows = 0;
    int m_nAreaStart = 0;
    QTimer m_buttonTimer;
    bool m_bStarted = false;
    int m_nNameColumn = 0;
};

// The bit pages.
class CItemBitAddDlg : public CItemAddPage
{
    Q_OBJECT

protected:
    CItemBitAddDlg(const ItemUi& ui, quint32 direction, unsigned helpId, QWidget* parent)
        : CItemAddPage(ui, direction, true, helpId, parent)
    {
    }
    bool AskNames(int first, int count, Definition& definition) override;
};

// The numeric pages; the last definition's data type choice is kept.
class CItemOtherAddDlg : public CItemAddPage
{
    Q_OBJECT

public:
    std::array<int, 4> m_anElementSize{1, 2, 4, 4};
    int m_nLastType = 0;

protected:
    CItemOtherAddDlg(const ItemUi& ui, quint32 direction, unsigned helpId, QWidget* parent)
        : CItemAddPage(ui, direction, false, helpId, parent)
    {
    }
    bool AskNames(int first, int count, Definition& definition) override;
};

class CInItemBitAddDlg final : public CItemBitAddDlg
{
    Q_OBJECT

public:
    explicit CInItemBitAddDlg(const ItemUi& ui, QWidget* parent = nullptr);
};

class COutItemBitAddDlg final : public CItemBitAddDlg
{
    Q_OBJECT

public:
    explicit COutItemBitAddDlg(const ItemUi& ui, QWidget* parent = nullptr);
};

class CInItemOtherAddDlg final : public CItemOtherAddDlg
{
    Q_OBJECT

public:
    explicit CInItemOtherAddDlg(const ItemUi& ui, QWidget* parent = nullptr);
};

class COutItemOtherAddDlg final : public CItemOtherAddDlg
{
    Q_OBJECT

public:
    explicit COutItemOtherAddDlg(const ItemUi& ui, QWidget* parent = nullptr);
};
