#pragma once
// The "Configuration Manager" dialog: the user chooses the active
// configuration (the one selected when the dialog closes, stored as
// ConfigPath) and manages the configuration folders: new, duplicate, rename
// (by dialog or in place), delete, properties, backup, restore and help.
// The result flag tells the caller whether anything changed.

#include <QDialog>
#include <QStringList>

class NxCLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgSelection : public QDialog
{
public:
    explicit CDlgSelection(QWidget* parent = nullptr);
    // Stores a changed selection, as the dialog's destruction did.
    ~CDlgSelection() override;

    int Result() const { return m_nResult; }
    QTreeWidget* List() const { return m_pList; }
    const QString& StartName() const { return m_strStartName; }

    void OnInitDialog();
    void FillList();
    void OnItemChanged();
    void StoreActiveConfig();

    void OnNew();
    void OnDuplicate();
    void OnRename();
    void OnEditLabel();
    void OnEndLabelEdit(const QString& oldText, const QString& newText);
    void OnDelete();
    void OnProperties();
    void OnHelp();
    void OnContextMenu(const QPoint& globalPosition);
    void OnBackup();
    void OnRestore();
    // The name a backup is restored under: false when the user cancelled.
    bool AskRestoreName(const QString& archiveName, QString* target, bool* madeFolder);

    // OK, Close, Escape and the title bar all end here.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildButtonColumn();
    void UpdateFields();
    QString SelectedText() const;
    QStringList ListNames() const;
    // Selects (and scrolls to) the first item whose text equals name.
    bool SelectName(const QString& name, Qt::CaseSensitivity sensitivity);
    void Refill(const QString& selectName);
    // Renames a configuration unless a listed one has the new name ignoring
    // case; then refills and selects it. False after the message.
    bool RenameListed(const QString& oldName, const QString& newName);

    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pDuplicate = nullptr;
    QPushButton* m_pRename = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pProperties = nullptr;
    QPushButton* m_pBackup = nullptr;
    QPushButton* m_pRestore = nullptr;
    QLineEdit* m_pActive = nullptr;
    QPlainTextEdit* m_pPath = nullptr;
    NxCLabel* m_pStorage = nullptr;

    QString m_strActive; // field 2009
    QString m_strPath;   // field 2011
    QString m_strStartName;
    QString m_strHelpPath;
    int m_nSelected = -1;
    int m_nResult = 0;
};
