#pragma once
// The device name dialog (template 244): renames a device of the channel.
// The name follows the device name rules and may not be another device's.

#include <QDialog>

class CInterfaceTag;
class MessageBoxes;
class QLineEdit;

class CDlgTopicName : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 244;
    static constexpr int kMaxNameLength = 50;

    CDlgTopicName(const QString& name, int deviceNumber, CInterfaceTag* items, MessageBoxes& boxes,
                  QWidget* parent = nullptr);

    // The name field after OK.
    QString m_strName;
    QLineEdit* GetNameField() const { return m_pName; }

private:
    void OnOK();

    int m_nDeviceNumber;
    CInterfaceTag* m_pItems;
    MessageBoxes& m_boxes;
    QLineEdit* m_pName = nullptr;
};
