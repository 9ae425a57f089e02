#pragma once
// The name under which a backup archive is restored: an existing
// configuration (named in any case), or a new one, which the dialog makes
// with its description file.

#include <QDialog>
#include <QStringList>

class QLineEdit;

class CDlgRestoreConfig : public QDialog
{
public:
    // name: the archive's configuration name; listNames: the selection
    // dialog's list.
    CDlgRestoreConfig(const QString& name, const QStringList& listNames, QWidget* parent = nullptr);

    // The folder name to restore into: the existing configuration's own
    // spelling, or the new name.
    const QString& TargetName() const { return m_strTarget; }
    // True when the dialog made the folder.
    bool MadeFolder() const { return m_bMadeFolder; }

    void accept() override;
    // False, after message 1, when the new folder cannot be made.
    bool CreateConfig();

private:
    QLineEdit* m_pName;
    QString m_strName;
    QString m_strTarget;
    QStringList m_listNames;
    bool m_bMadeFolder = false;
};
