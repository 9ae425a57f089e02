#pragma once
// The base of the two duplication dialogs: the count edit (11196) under its
// label (11197) that shows the range 1 to the creator's maximum, and the
// range check of OK, which keeps the dialog open with the range message.

#include "CDeviceDialog.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

class CDlgDuplicateCount : public CDeviceDialog
{
public:
    static constexpr unsigned kCountId = 11196;
    static constexpr unsigned kLabelId = 11197;

    // Set by the creator: the largest count; on OK the count taken.
    quint32 m_nMaximum = 0;
    quint32 m_nCount = 0;

    void OnInitDialog() override;
    // Takes a count of 1 to the maximum and accepts; else the range
    // message, the count selected, and false.
    bool OnOK();

protected:
    CDlgDuplicateCount(unsigned dialogId, const QString& title, QWidget* parent);
    ~CDlgDuplicateCount() override;
    // The label, the count and, after what the dialog adds, the buttons.
    QVBoxLayout* Layout() const { return m_pLayout; }
    void AddButtons();
    // What the dialog stores beside the count, on an accepted OK.
    virtual void StoreChoices() {}

private:
    QLabel* m_pLabel;
    QLineEdit* m_pCount;
    QVBoxLayout* m_pLayout;
};
