/*
 * Finds the chassis modules that share an adapter's rack connection, and the layout numbers that
 * go with them. The text of a tree item is read as a number, the number is matched against the
 * link's tree to get the device, and the device's chassis is walked to build one record for each
 * module that takes part. The adapter family alone decides the slot width and the first offset.
 */
#include "UserRackOptModules.h"

#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "KorvoProtocol.h"

#include "CAppParamGroup.h"

#include <QRegularExpression>

namespace {

using namespace userkeys;

constexpr int kPointAdapterFamily = 0;
constexpr quint32 kPointSlotWidth = 8;
constexpr quint32 kOtherSlotWidth = 16;
constexpr quint32 kPointFirstOffset = 64;
constexpr quint32 kOtherFirstOffset = 32;
constexpr int kRackModuleType = CUserParamConnection::kRackModuleConnection;
constexpr int kRackAdapterType = CUserParamConnection::kRackAdapterConnection;

// The number after "hEquip", as "%d" reads it: blanks, a sign, digits;
// whatever follows is ignored. 0 when there is none.
quintptr itemNumber(const QString& text)
{
    // Twenty digits are enough for the largest unsigned 64-bit number, 18446744073709551615. A
    // longer run of digits still matches, but only its first twenty are read.
    static const QRegularExpression pattern(QStringLiteral("^hEquip\\s*([+-]?\\d{1,20})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const QString digits = match.captured(1);
    bool read = false;
    // A negative number is read as signed and keeps its bits, so "hEquip -1" gives the highest
    // handle value and not 0, which stands for no number.
    if (digits.startsWith(u'-')) {
        const qlonglong value = digits.toLongLong(&read);
        return read ? quintptr(value) : 0;
    }
    const qulonglong value = digits.toULongLong(&read);
    return read ? quintptr(value) : 0;
}

bool hasConnectionType(CAppParamGroup* connection, int type)
{
    return connection && GetConnType(connection) == type;
}

} // namespace

quint32 GetRackOptSlotWidth(CAppParam* device)
{
    return GetRackOptAdapterFamily(device) == kPointAdapterFamily ? kPointSlotWidth : kOtherSlotWidth;
}

quint32 GetRackOptFirstOffset(CAppParam* device)
{
    return GetRackOptAdapterFamily(device) == kPointAdapterFamily ? kPointFirstOffset : kOtherFirstOffset;
}

CAppParam* FindDeviceByItemText(const QString& text)
{
    const quintptr wanted = itemNumber(text);
    CBaseLnkConfig* link = GetUserConfigLink();
    if (!wanted || !link)
        return nullptr;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    QString key;
    HTREEITEM item = nullptr;
    for (CAppCtrlTreeViewNode::Position position = node.GetStartPosition(); position;) {
        node.GetNextAssoc(position, key, item);
        // A null entry or the root mark stands for no device, so neither may match even when its
        // number is equal.
        if (item && item != TVI_ROOT && reinterpret_cast<quintptr>(item) == wanted)
            return link->GetItemParam(item);
    }
    return nullptr;
}

int GetRackOptModuleRecords(const QString& text, QList<void*>* modules, int* isRackOptimised)
{
    if (isRackOptimised)
        *isRackOptimised = 0;
    CAppParam* param = FindDeviceByItemText(text);
    CAppParamGroup* device = param ? param->GetGroup() : nullptr;
    if (!device || !hasConnectionType(FirstDisplayedConnection(device), kRackAdapterType))
        return 0;
    // Set before the walk, so a module that ends it with 0 for its missing EDS file parameter
    // still leaves this flag at 1.
    if (isRackOptimised)
        *isRackOptimised = 1;
    const quint32 width = GetRackOptSlotWidth(device);
    CAppParamGroup* chassis = FirstChassisGroup(device);
    for (CAppKeyPosition position = chassis ? chassis->GetStartPosition() : nullptr; position;) {
        CAppParam* child = chassis->GetNextPtr(position);
        CAppParamGroup* module = child ? child->GetGroup() : nullptr;
        // The adapter's own EDS file marks entries to pass over, which keeps an adapter listed in
        // its own chassis out of the records.
        if (!module || IsSameEdsFile(module, device))
            continue;
        qint32 slot = 0;
        if (!ParamAt<CAppParam>(module, kSlotIndex) || !module->GetValue(kSlotIndex, slot))
            continue;
        QString file;
        if (!ParamAt<CAppParam>(module, kEdsFile) || !module->GetValue(kEdsFile, file))
            return 0;
        // An empty file name passes over just this module, whereas a missing parameter above ends
        // the whole walk.
        if (file.isEmpty())
            continue;
        CAppParamGroup* connection = FirstDisplayedConnection(module);
        // Without a list the walk goes on to the end, so the result still tells of a module
        // without an EDS file parameter.
        if (!hasConnectionType(connection, kRackModuleType) || !modules)
            continue;
        auto* record = new ST_RO_MODULE;
        record->moduleKey = module->GetKey() + connection->GetKey();
        record->slotWidth = width;
        record->slotIndex = quint32(slot);
        modules->append(record);
    }
    return 1;
}
