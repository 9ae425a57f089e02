#pragma once
// The keys of a chassis and of its module groups that placing modules and
// naming slots share, and the text of a slot that a module takes beyond
// its connection slot.

#include "basehostmessages.h"

#include <QString>

namespace userchassis {

inline const QString kCatalog = QStringLiteral("INF_CATALOG");
inline const QString kMultipleSlot = QStringLiteral("MULTIPLE_SLOT");
inline const QString kConnectingSlot = QStringLiteral("CONNECTING_SLOT");
inline const QString kIdentifyModule = QStringLiteral("IDENTIFY_MODULE");
inline const QString kDisplaySlot = QStringLiteral("DISPLAY_SLOT");

// 11249 "Slot taken by the module %s".
inline QString SlotTakenText(const QString& moduleName)
{
    return KelFormat(ProtocolString(11249), moduleName);
}

} // namespace userchassis
