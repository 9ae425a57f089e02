/*
 * Maps two fixed row numbers to the registrations of their link pages; any other row gives null.
 */
#include "OnlinePageRegistrations.h"

#include "CUserLnkEIPOnlineAction.h"
#include "CUserLnkPing.h"

namespace {

// Their rows in the library's table of classes.
constexpr int kOnlineActionRow = 62;
constexpr int kPingRow = 66;

} // namespace

const CAppDynamic::ST_REGISTRATION* GetOnlinePageRegistration(int row)
{
    // Static, so the returned pointers stay valid after the call.
    static const CAppDynamic::ST_REGISTRATION action = KEL_REGISTRATION_ROW(CUserLnkEIPOnlineAction);
    static const CAppDynamic::ST_REGISTRATION ping = KEL_REGISTRATION_ROW(CUserLnkPing);
    if (row == kOnlineActionRow)
        return &action;
    return row == kPingRow ? &ping : nullptr;
}
