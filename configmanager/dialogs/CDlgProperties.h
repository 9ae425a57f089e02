#pragma once
// The properties dialog: a new configuration's name and description (mode
// 0, "New Configuration"), or the description of an existing one (mode 1,
// "Configuration Properties", the name read-only).

#include <QDialog>

class QLineEdit;

class CDlgProperties : public QDialog
{
public:
    enum Mode { ModeNew = 0, ModeProperties = 1 };

    explicit CDlgProperties(QWidget* parent = nullptr);

    void SetName(const QString& name) { m_strName = name; }
    // Chooses the title; in mode 1 also reads the description from the
    // configuration's DescCnf.ini.
    void SetMode(int mode);
    // Shows the title and the fields; in mode 1 the name is read-only.
    void OnInitDialog();

    QString Name() const { return m_strName; }
    QString Description() const { return m_strDescription; }
    const QString& DescPath() const { return m_strDescPath; }

    // Reads the fields and checks them; mode 0 then makes the folder. A
    // refusal leaves the dialog open.
    void accept() override;

    // Makes the folder of a new configuration: false, after its message,
    // when the name is invalid, exists ignoring case, or cannot be made.
    bool CreateConfigFolder();

private:
    QLineEdit* m_pDescription;
    QLineEdit* m_pName;
    QString m_strName;
    QString m_strDescription;
    QString m_strDescPath;
    int m_nMode = ModeNew;
};
