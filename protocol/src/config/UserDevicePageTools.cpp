/*
 * Supports the device pages with four kinds of work: exchanging a device for one loaded from
 * another library file, offering the free device numbers, writing the chassis size to a module
 * over the network, and finding the address to start from. The exchange runs in a fixed order:
 * load, carry the identity over, remove the old device, paste the new one. The number list builds
 * on a map of used numbers taken from the siblings of a device. Lookups go through small helpers
 * that give null for a missing group or key, so most absent parameters are simply skipped.
 */
#include "UserDevicePageTools.h"

#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "CQRN_EipExpMsg.h"
#include "QrnXml.h"
#include "UserAddressChecks.h"
#include "UserParamHelpers.h"
#include "UserRemovedDevice.h"
#include "UserStatusTexts.h"

#include "CAppFormat.h"
#include "CAppHostInterface.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppSheet.h"
#include "CAppTools.h"

#include "CipLink.h"

#include <QComboBox>

#include <array>
#include <memory>

int g_bLastAutoLink = 0;

namespace {

const QString kNumberKey = QStringLiteral("NEXILANE NUMBER");
const QString kTopicKey = QStringLiteral("TOPIC NAME");
const QString kTopicCarriedKey = QStringLiteral("TOPIC_NAME_TEMP");
const QString kAddressKey = QStringLiteral("NET_IPADDR");
// Stands for a device that has no number yet; the number list then stays empty.
constexpr quint32 kNoNumber = 0xFFFF;
// The library element's file name is read into this many characters.
constexpr int kFileNameRoom = 50;

// The scanner module's diagnostic object holds the chassis size.
constexpr quint32 kModuleDiagnosticClass = 0x300;
constexpr quint32 kChassisSizeInstance = 1;
constexpr quint32 kChassisSizeAttribute = 1;
constexpr quint8 kSetAttributeSingle = 0x10;

CAppParam* childAt(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && group->GetAt(key, found) ? found : nullptr;
}

CAppParamArray* arrayAt(CAppParamGroup* group, const QString& key)
{
    return static_cast<CAppParamArray*>(
        CAppDynamic::GetPtrClass(CAppParamArray::GetThisClass(), childAt(group, key)));
}

// Copies only when both groups have the key, so the new device never gains a parameter that its
// own description lacks.
void copyValue(CAppParamGroup* from, CAppParamGroup* to, const QString& key)
{
    CAppParam* source = childAt(from, key);
    if (source && childAt(to, key))
        to->SetValue(key, CAppParamGroup::VariantOf(source));
}

void copyBytes(CAppParamGroup* from, CAppParamGroup* to, const QString& key)
{
    CAppParamArray* source = arrayAt(from, key);
    CAppParamArray* target = source ? arrayAt(to, key) : nullptr;
    if (!target)
        return;
    QByteArray bytes;
    source->GetData(bytes);
    target->SetData(bytes);
}

// The identity of the old device that the new one carries on.
void carryIdentity(CAppParamGroup* from, CAppParamGroup* to)
{
    copyValue(from, to, QStringLiteral("COMMENT"));
    // The old topic name is stored as text under a separate key, so the new device's own topic
    // parameter is not overwritten here. ReplaceChild takes over the released object.
    if (CAppParam* topic = childAt(from, kTopicKey)) {
        auto carried = std::make_unique<CAppParamValue>(kTopicCarriedKey);
        carried->SetVariant(CAppVariant(CAppParamGroup::VariantOf(topic).ToString()));
        ReplaceChild(to, kTopicCarriedKey, carried.release());
    }
    copyValue(from, to, QStringLiteral("EQUIPMENT STATE"));
    copyValue(from, to, QStringLiteral("AUTOLINK"));
    copyValue(from, to, kNumberKey);
    copyValue(from, to, QStringLiteral("NET_HOST"));
    copyBytes(from, to, kAddressKey);
    copyBytes(from, to, QStringLiteral("NET_MAC_ADDRESS"));
}

QString libraryFileName(QRNXML_ELEMENT* element)
{
    // One character more than the room, for the terminating zero; the array starts zeroed.
    std::array<char, kFileNameRoom + 1> name{};
    if (QRNXML_GetAttribute(element, "", "FileName", name.data(), int(name.size()), "") != QRNXML_OK)
        return {};
    return QString::fromLocal8Bit(name.data());
}

// Pastes the new device through the library's copy rule: 1 when it is in.
int pasteThroughCopyRule(CAppParam* device)
{
    // Takes over the device: the caller must not use or delete it afterwards. Without a copy rule
    // it is deleted here, otherwise it is handed on to Paste.
    CBaseLnkConfig* library = GetEquipListLink();
    std::unique_ptr<CBaseRuleCommandCopy> rule(library ? library->GetCopyRule(device) : nullptr);
    if (!rule) {
        delete device;
        return 0;
    }
    if (CAppParamGroup* group = device->GetGroup())
        group->SetRef(QStringLiteral("TCPIP"));
    rule->SetFromNetwork(1);
    return rule->Paste(device);
}

quint32 numberOf(CAppParam* param)
{
    return CAppParamGroup::VariantOf(param).ToULong();
}

} // namespace

// Everything that can fail early, from the file name to the loading, comes before the first
// change, so such a failure leaves the old device and the open sheet alone.
void ReplaceDeviceEds(CAppSheet* sheet, CAppParam* device, QRNXML_ELEMENT* element)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* old = device ? device->GetGroup() : nullptr;
    if (!element || !old || !config || !library || !library->GetLoadSaveRule())
        return;
    const QString fileName = libraryFileName(element);
    if (fileName.isEmpty())
        return;
    std::unique_ptr<CAppParam> loaded;
    {
        // The block ends the wait cursor as soon as loading is done, before the sheet is closed.
        const kel::detail::WaitCursor wait;
        loaded.reset(library->GetLoadSaveRule()->LoadDevice(fileName, 0));
    }
    CAppParamGroup* fresh = loaded ? loaded->GetGroup() : nullptr;
    if (!fresh)
        return;
    // Must come before the removal, while the old group is still in its place to be read.
    carryIdentity(old, fresh);
    // The sheet's window is the host's: it ends when the page that called
    // this returns, so nothing here deletes it under the page.
    if (sheet)
        sheet->EndDialog(CAppSheet::END_CANCEL);
    // The old device leaves the tree before the new one, which carries the same number and
    // address, is pasted. If the paste gives 0, the old one is put back.
    CRemovedConfigDevice removed(device);
    if (!pasteThroughCopyRule(loaded.release()))
        removed.Restore();
}

// Fills the map with one byte per allowed number, at index number minus minimum, and 1 for a used
// one. With a range of 1 to 100 the map has 100 bytes and number 5 marks index 4. The return value
// is 1 on every path, so an empty map is the only sign that nothing was scanned.
int MarkUsedDeviceNumbers(QByteArray& map, CAppParamNumeric* number, CAppParam* device)
{
    map.clear();
    if (!number || !device)
        return 1;
    const quint32 minimum = number->GetMinValue().ToULong();
    const quint32 maximum = number->GetMaxValue().ToULong();
    // Device numbers are 16-bit: a wider range is cut to them.
    if (maximum < minimum || maximum - minimum >= kNoDeviceNumber)
        return 1;
    map.fill(0, qsizetype(maximum - minimum) + 1);
    CAppParamGroup* parent = device->GetParent();
    auto mark = [&](CAppParam* child) {
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        CAppParam* used = childAt(group, number->GetKey());
        if (!used)
            return;
        const quint32 value = numberOf(used);
        // A sibling's number may lie outside this device's range; without the test it would index
        // past the map.
        if (value >= minimum && value <= maximum)
            map[qsizetype(value - minimum)] = 1;
    };
    // A device not yet in a tree has no siblings, so only its own number is marked.
    if (!parent) {
        mark(device);
        return 1;
    }
    CAppKeyPosition position = parent->GetStartPosition();
    while (position)
        mark(parent->GetNextPtr(position));
    return 1;
}

// Lists the free numbers plus the device's own and selects the latter. The reference is written
// only once the number parameter is found, so callers should preset it.
void FillDeviceNumberCombo(quint32& current, QComboBox* combo, CAppParam* device)
{
    if (!combo)
        return;
    combo->clear();
    CAppParamNumeric* number = nullptr;
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    if (!group || !group->GetAt(kNumberKey, number) || !number)
        return;
    QByteArray used;
    MarkUsedDeviceNumbers(used, number, device);
    current = numberOf(number);
    if (current == kNoNumber)
        return;
    const quint32 minimum = number->GetMinValue().ToULong();
    int selected = 0;
    for (qsizetype i = 0; i < used.size(); ++i) {
        const quint32 value = minimum + quint32(i);
        // The device marks its own number as used, so that number needs the exception to stay
        // selectable. With a minimum of 0, numbers 0, 1 and 3 used and 3 current, the list starts
        // 002, 003 and index 1 is selected.
        if (used.at(i) && value != current)
            continue;
        if (value == current)
            selected = combo->count();
        // The number goes along as item data, because gaps make the index differ from it.
        combo->addItem(KelFormat(QStringLiteral("%03u"), value), QVariant(value));
    }
    combo->setCurrentIndex(combo->count() ? selected : -1);
}

int SetChassisSizeOnline(quint16 size, quint32 address)
{
    // The module receives the size plus one, low byte first: a size of 10 is sent as 0B 00, and
    // 255 as 00 01.
    const quint16 value = quint16(size + 1);
    const std::array<quint8, 2> data{quint8(value & 0xFF), quint8(value >> 8)};
    std::array<quint8, CQRN_EipExpMsg::kExchangeRoom> path{};
    // Goes in as the room of the buffer and comes back as the length of the path built, which the
    // request then uses.
    quint16 pathLength = quint16(path.size());
    quint32 status = 0;
    if (!CipLink_SetLogicalSegmentPath(kModuleDiagnosticClass, kChassisSizeInstance, kChassisSizeAttribute,
                                       &pathLength, path.data(), &status)) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("CipLink_SetLogicalSegmentPath Failed!, dwStatus = %d\n"),
                      qint32(status)),
            kBoxOk);
        return 0;
    }
    EipExpMsgRequest request;
    request.service = kSetAttributeSingle;
    request.pathSize = quint8(pathLength);
    request.path = path.data();
    request.dataSize = quint16(data.size());
    request.data = data.data();
    std::array<quint8, CQRN_EipExpMsg::kExchangeRoom> replyData{};
    EipExpMsgReply reply;
    reply.data = replyData.data();
    CQRN_EipExpMsg message;
    const bool sent = message.SendReceive(address, &request, &reply, &status);
    // Success needs all three: the message sent, a general status of 0 and a status of 0.
    // Otherwise CheckRequestStatus supplies the result.
    if (!sent || reply.generalStatus != 0 || status != 0)
        return CheckRequestStatus(status, reply.generalStatus);
    return 1;
}

void GetSelectedNetDeviceIp(QByteArray& bytes)
{
    bytes = QByteArray(4, '\0');
    if (CBaseLnkConfig* network = GetNetConfigLink()) {
        CAppCtrlTreeViewNode& node = network->GetTreeViewNode();
        CTreeCtrlInterface* tree = node.GetTreeCtrl();
        const HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
        CAppParam* selected = item ? node.GetItemParam(item) : nullptr;
        const QByteArray own = FourAddressBytes(selected ? selected->GetGroup() : nullptr, kAddressKey);
        if (!own.isEmpty())
            bytes = own;
    }
    if (bytes != QByteArray(4, '\0'))
        return;
    const QByteArray module = FourAddressBytes(GetUserConfigRoot(), QStringLiteral("TCPIP\\GEN_IPADDR"));
    if (module.isEmpty())
        return;
    bytes = module;
    bytes[3] = 0;
}

// Counts direct children only; items nested deeper are not included.
int CountChildTreeItems(HTREEITEM item, CTreeCtrlInterface* tree)
{
    if (!tree)
        return 0;
    int count = 0;
    for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
        ++count;
    return count;
}
