/*
 * Gives CUserCtrlCombo its registration row, kept in a function-local static so that the pointer
 * handed out stays valid between calls.
 */
#include "DevicePageControlsRegistrations.h"

#include "CUserCtrlCombo.h"

namespace {
constexpr int kUserCtrlComboRow = 17;
} // namespace

KEL_IMPLEMENT_REGISTER(CUserCtrlCombo, u"")

const CAppDynamic::ST_REGISTRATION* GetDevicePageControlRegistration(int row)
{
    static const CAppDynamic::ST_REGISTRATION combo = KEL_REGISTRATION_ROW(CUserCtrlCombo);
    return row == kUserCtrlComboRow ? &combo : nullptr;
}
