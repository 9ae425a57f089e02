#pragma once
// "Properties" (dialog 323): the name of a device, at most 50 characters,
// beginning with a letter A to Z and holding only A to Z, 0 to 9, ".", "_"
// and "-", that no other device uses. A refused name keeps the dialog open
// after the message that says why.

#include "CDeviceDialog.h"
#include <QString>

class QLineEdit;

class CDlgTopicName : public CDeviceDialog
{
public:
    static constexpr unsigned kDialogId = 323;
    static constexpr unsigned kNameId = 11227;
    static constexpr int kMaxNameLength = 50;

    explicit CDlgTopicName(QWidget* parent = nullptr);
    ~CDlgTopicName() override;

    // Set by the creator: the device's number and its name; on OK the
    // name the user gave.
    quint32 m_nNumber = 0;
    QString m_strName;

    // The name into the edit.
    void OnInitDialog() override;
    // Accepts only a valid name; false when the dialog stays open.
    bool OnOK();

    QLineEdit* GetEdit() const { return m_pEdit; }

private:
    QLineEdit* m_pEdit;
};
