#pragma once
// The duplicate dialog: a copy of a configuration under a new name, made of
// the files of its folder and of its EDS folder.

#include <QDialog>
#include <QStringList>

class QLineEdit;

class CDlgDuplicate : public QDialog
{
public:
    // listNames: the names of the selection dialog's list, for uniqueness.
    CDlgDuplicate(const QString& source, const QStringList& listNames, QWidget* parent = nullptr);

    QString NewName() const { return m_strNewName; }

    // Checks the new name and makes the copy; a refusal leaves the dialog open.
    void accept() override;
    // The copy: false, after its message, when refused or failed; a folder
    // it made is then removed.
    bool DuplicateConfig();

private:
    QLineEdit* m_pSource;
    QLineEdit* m_pNewName;
    QString m_strSource;
    QString m_strNewName;
    QStringList m_listNames;
};
