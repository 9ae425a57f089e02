#pragma once
// The configuration manager's dialog in its least form: the user chooses a
// configuration folder below the Config folder of the stored data, or names a
// new one, which is made. The choice becomes the active configuration
// (ConfigPath of configpath.ini).

#include <QDialog>

class QLineEdit;
class QListWidget;

class ConfigSelectDialog : public QDialog
{
    Q_OBJECT

public:
    // configFolder: the Config folder whose sub-folders are configurations.
    explicit ConfigSelectDialog(const QString& configFolder, QWidget* parent = nullptr);

    QListWidget* Folders() const { return m_pFolders; }
    QLineEdit* NewName() const { return m_pNewName; }
    // The folder chosen or made by the last accepted dialog.
    const QString& ChosenFolder() const { return m_strChosen; }

    void accept() override;

    // A new folder's name: not empty, no separator, not "." or "..".
    static bool IsFolderName(const QString& name);

private:
    QString m_strConfigFolder;
    QListWidget* m_pFolders;
    QLineEdit* m_pNewName;
    QString m_strChosen;
};

// Stores the folder as the active configuration: true when written.
bool StoreActiveConfiguration(const QString& folder);
