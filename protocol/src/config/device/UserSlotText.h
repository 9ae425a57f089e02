#pragma once
// The text of a chassis slot that a module takes beyond its connection
// slot, which placing modules and naming slots share.

#include "BaseHostMessages.h"

#include <QString>

namespace userchassis {

// 11249 "Slot taken by the module %s".
inline QString SlotTakenText(const QString& moduleName)
{
    return KelFormat(ProtocolString(11249), moduleName);
}

} // namespace userchassis
