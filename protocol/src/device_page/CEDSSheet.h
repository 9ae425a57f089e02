#pragma once
// The sheet of a device (and of the other nodes that walk with Previous
// and Next): for a new modular device its OK waits until the chassis page,
// which the launcher adds right after the device's general page, has been
// opened and has loaded the chassis.

#include "CNextPrevSheet.h"

class CEDSSheet : public CNextPrevSheet
{
public:
    // The index of the chassis page.
    static constexpr int kChassisPageIndex = 1;

    explicit CEDSSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CEDSSheet() override;

    // 1: OK is refused with "You must configure chassis." and the chassis
    // page opens; the chassis page clears it once it has loaded the chassis.
    void SetChassisRequired(int required) { m_bChassisRequired = required; }
    int IsChassisRequired() const { return m_bChassisRequired; }

protected:
    void OnOK() override;

private:
    int m_bChassisRequired = 0;
};
