#pragma once
// The device name dialog: one name field holding the device's name.

#include <QDialog>

class CInterfaceTag;
class QLineEdit;

class CDlgTopicName : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 244;

    CDlgTopicName(const QString& name, int deviceNumber, CInterfaceTag* items, QWidget* parent = nullptr);

    // The name field after OK.
    QString m_strName;
    QLineEdit* GetNameField() const { return m_pName; }

private:
    void OnOK();

    int m_nDeviceNumber;
    CInterfaceTag* m_pItems;
    QLineEdit* m_pName = nullptr;
};
