#pragma once
// "Duplicate selected device" (dialog 20166): how many copies of a device,
// and whether each copy's address and, when the device offers it, its
// instances count up.

#include "CDlgDuplicateCount.h"

class QCheckBox;

class CDlgDuplicate : public CDlgDuplicateCount
{
public:
    static constexpr unsigned kDialogId = 20166;
    static constexpr unsigned kIncrementIpId = 11119;
    static constexpr unsigned kIncrementInstancesId = 11120;

    explicit CDlgDuplicate(QWidget* parent = nullptr);
    ~CDlgDuplicate() override;

    // Set by the creator: 1 when the device offers instance incrementing.
    int m_bShowInstances = 0;
    // Both 1 at first; on OK the boxes.
    int m_bIncrementIp = 1;
    int m_bIncrementInstances = 1;

    void OnInitDialog() override;

protected:
    void StoreChoices() override;

private:
    QCheckBox* m_pIncrementIp;
    QCheckBox* m_pIncrementInstances;
};
