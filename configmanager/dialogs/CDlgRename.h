#pragma once
// The rename dialog: the old name shown, the new name checked; the selection
// dialog renames the folder.

#include <QDialog>

class QLineEdit;

class CDlgRename : public QDialog
{
public:
    explicit CDlgRename(const QString& oldName, QWidget* parent = nullptr);

    QString NewName() const { return m_strNewName; }
    void accept() override;

private:
    QLineEdit* m_pOldName;
    QLineEdit* m_pNewName;
    QString m_strNewName;
};
