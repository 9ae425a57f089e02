// The chassis and modules of a modular station: by the pattern query its
// EDS declares, or through its virtual backplane port, slot by slot.
#include "UserModularQuery.h"
#include "UserNetwork.h"

#include "CQRN_EipExpMsg.h"

#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"
#include "COutputInfoInterface.h"
#include "CBaseLnkConfig.h"
#include "UserParamHelpers.h"
#include "UserParamRack.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "wire/ByteReader.h"

#include <QtEndian>

#include <QStringList>

#include <array>
#include <memory>

namespace {

constexpr quint8 kGetAttributesAll = 0x01;
constexpr quint8 kUnconnectedSend = 0x52;
constexpr quint8 kConnectionManagerPath[] = {0x20, 0x06, 0x24, 0x01};
constexpr quint8 kIdentityPath[] = {0x20, 0x01, 0x24, 0x01};
// 0x9A ticks of 2^6 ms for the backplane to reach the slot's module.
constexpr quint8 kRoutedTimeTick = 0x06;
// At 64 ms a tick, 154 ticks come to 9856 ms, so a routed request may take just under ten seconds.
constexpr quint8 kRoutedTimeoutTicks = 0x9A;
// Bytes of the embedded message: one for the service, one for the path size and the four of
// kIdentityPath. A longer path needs a larger value here.
constexpr quint16 kEmbeddedRequestSize = 6;
constexpr quint8 kBackplanePort = 1;
constexpr quint16 kReplyRoom = 530;
constexpr quint16 kPointIoChassisType = 12;
constexpr quint16 kPointIoAdapterChassisType = 108;
const QByteArray kPointIoAdapter = QByteArrayLiteral("1734-AENTR");
const QString kModular = QStringLiteral("MODULAR");

// The address as the configuration stores it: first octet first in memory.
quint32 storedOrder(quint32 ip)
{
    return qToBigEndian(ip);
}

// The reply buffers of one exchange: the data and the additional status.
struct ReplyBuffers
{
    std::array<quint8, kReplyRoom> data{};
    // Status words are 16 bits wide, so half as many entries give the same room in bytes as the
    // data buffer.
    std::array<quint16, kReplyRoom / 2> additional{};
    EipExpMsgReply reply;
    // The reply points into the arrays of this same object. A copied ReplyBuffers would still
    // point into the arrays of the first one, so the object is filled and read in place.
    ReplyBuffers()
    {
        reply.data = data.data();
        reply.additionalStatus = additional.data();
    }
    // Copies the received bytes, so the result outlives the local buffers. The additional status
    // is not handed on.
    void TakeInto(ModularReply& out) const
    {
        out.generalStatus = reply.generalStatus;
        out.data = QByteArray(reinterpret_cast<const char*>(data.data()), reply.dataLength);
    }
};

// The requests of the query through the explicit-message helper, over the
// online session.
class CNetworkModularRequests : public CModularRequests
{
public:
    // True means only that the exchange took place: the device may still have refused the service,
    // so callers also test generalStatus. The reply is cleared before sending, which keeps an
    // earlier answer from being taken for this one after a failure.
    bool Send(quint32 ip, quint8 service, const QByteArray& path, ModularReply& reply) override
    {
        // The request builder wants a data pointer even for no data.
        static const quint8 noData = 0;
        const EipExpMsgRequest request{service, quint8(path.size()),
                                       reinterpret_cast<const quint8*>(path.constData()), 0, &noData};
        ReplyBuffers buffers;
        quint32 status = 0;
        reply = ModularReply();
        if (!CQRN_EipExpMsg().SendReceive(storedOrder(ip), &request, &buffers.reply, &status))
            return false;
        buffers.TakeInto(reply);
        return true;
    }

    // Wraps a request for the identity of the module in the slot into an Unconnected Send to the
    // station's Connection Manager, which passes it over the backplane. As with Send, true says
    // nothing about generalStatus.
    bool SendToSlot(quint32 ip, quint8 slot, ModularReply& reply) override
    {
        EipExpMsgRequest outer{kUnconnectedSend, quint8(sizeof kConnectionManagerPath),
                               kConnectionManagerPath};
        // The path length counts 16-bit words here, so the four bytes give 2, while the outer
        // request above gives its length in bytes.
        const EipExpMsgRequest embedded{kGetAttributesAll, quint8(sizeof kIdentityPath / 2), kIdentityPath};
        // The port to leave by, then the slot on it: slot 3 is reached by the bytes 1, 3.
        const quint8 route[] = {kBackplanePort, slot};
        const EipUnconnectedSendParams params{
            kRoutedTimeTick, kRoutedTimeoutTicks, kEmbeddedRequestSize, 1, 0, route};
        std::array<quint8, kReplyRoom> outerData{};
        ReplyBuffers buffers;
        quint32 status = 0;
        reply = ModularReply();
        if (!CQRN_EipExpMsg().SendUnconnectedSend(storedOrder(ip), &outer, outerData.data(),
                                                  quint16(outerData.size()), &embedded, params,
                                                  &buffers.reply, &status))
            return false;
        buffers.TakeInto(reply);
        return true;
    }
};

// The one place that holds the replacement set by SetModularRequests; null means that the network
// implementation is used. The pointer is not owned and nothing here deletes it.
CModularRequests*& installedRequests()
{
    static CModularRequests* requests = nullptr;
    return requests;
}

// The flag tells a missing or unreadable entry from one whose text is empty, which the returned
// string alone could not do.
QString textAt(CAppParamGroup* tree, const QString& path, bool& present)
{
    QString text;
    CAppParam* param = nullptr;
    present = tree->GetAt(path, param) && param && tree->GetValue(path, text);
    return text;
}

// When the entry is missing the value is left as it was, so callers must go by the result.
bool numberAt(CAppParamGroup* tree, const QString& path, quint32& value)
{
    CAppParam* param = nullptr;
    return tree->GetAt(path, param) && param && tree->GetValue(path, value);
}

QByteArray hexBytes(const QString& text)
{
    QByteArray bytes;
    ParseHexBytes(text.toLatin1(), bytes);
    return bytes;
}

// The rack entries of the tree's MODULAR group, in order; empty without it.
QList<CUserParamRack*> racksOf(CAppParamGroup* tree)
{
    // The list borrows its entries from the tree and is valid only while the tree lives.
    QList<CUserParamRack*> racks;
    CAppParam* found = nullptr;
    if (!tree->GetAt(kModular, found) || !found || !found->GetGroup())
        return racks;
    CAppParamGroup* modular = found->GetGroup();
    // The key pattern alone does not prove the type, so the class is checked before the cast;
    // other entries with a RACK key are passed over.
    CAppKeyPosition position = modular->GetStartPosition();
    while (CAppParam* child = modular->GetNextPtr(QStringLiteral("RACK*"), position))
        if (CAppDynamic::GetPtrClass(CUserParamRack::GetThisClass(), child))
            racks.append(static_cast<CUserParamRack*>(child));
    return racks;
}

// An EDS is analyzed into a tree that starts as the library's ETHERNETIP_EDS entry. Cloning it
// keeps the results of one device out of the shared library. Null when the library, the entry or a
// group copy is not to be had.
std::unique_ptr<CAppParamGroup> libraryTemplateCopy()
{
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* root = library ? library->GetRootGroup() : nullptr;
    CAppParam* templ = nullptr;
    if (!root || !root->GetAt(QStringLiteral("ETHERNETIP_EDS"), templ) || !templ)
        return nullptr;
    // The clone stays owned as a plain parameter until it is known to be a group, so one of
    // another kind is freed on the early return.
    std::unique_ptr<CAppParam> copy(CloneParam(templ));
    if (!copy || !copy->GetGroup())
        return nullptr;
    return std::unique_ptr<CAppParamGroup>(static_cast<CAppParamGroup*>(copy.release()));
}

// The length is bounded by the array, since a name that fills it entirely may have no terminating
// zero.
QByteArray productName(const stEquipment* record)
{
    const CipLinkDetectedDevice& id = record->stIdentity;
    return QByteArray(id.szProductName, int(qstrnlen(id.szProductName, sizeof id.szProductName)));
}

// Slot 0 is the adapter that answered, so it takes the device's own identity; the other slots
// start as empty identities and are filled by the queries. Must run before anything indexes
// pModuleEds.
void startModules(stEquipment* record, int count, const CEdsFileName& identity)
{
    record->wModuleCount = quint16(count);
    record->pModuleEds.assign(size_t(count), CEdsFileName());
    if (count > 0)
        record->pModuleEds[0] = identity;
}

} // namespace

// Null brings back the network implementation. The caller keeps the ownership, and the object must
// live as long as queries may use it.
void SetModularRequests(CModularRequests* requests)
{
    installedRequests() = requests;
}

CModularRequests& GetModularRequests()
{
    static CNetworkModularRequests own;
    return installedRequests() ? *installedRequests() : own;
}

// Takes the values as little-endian, so the bytes 08 00 give a slotCount of 8. Data shorter than
// kSize is refused before any field is written.
bool stChassisInfo::Read(const QByteArray& data)
{
    if (data.size() < kSize)
        return false;
    korvo::wire::ByteReader in(reinterpret_cast<const quint8*>(data.constData()), size_t(data.size()));
    slotCount = in.u16le();
    in.skip(2);
    vendor = in.u16le();
    productType = in.u16le();
    productCode = in.u16le();
    major = in.u8();
    minor = in.u8();
    return !in.failed();
}

// All three entries are required; a false result may leave the query partly filled. The pattern is
// the text an element of the reply has when its slot holds no module, as ReadModulesFromPattern
// uses it.
bool ReadModularQuery(CAppParamGroup* tree, stQuery& query)
{
    bool present = false;
    if (!numberAt(tree, QStringLiteral("Modular\\Query\\SERVICE"), query.service) ||
        !numberAt(tree, QStringLiteral("Modular\\Query\\PATTERN_SIZE"), query.elementSize))
        return false;
    query.pattern = textAt(tree, QStringLiteral("Modular\\Query\\PATTERN"), present);
    return present;
}

// Tries the racks the station's EDS names until one is found in the library, then accepts it only
// if its own EDS declares as many slots as the record. Needs pChassisEds created and wModuleCount
// set beforehand. The first rack found decides: when its EDS cannot be analyzed or its size
// differs, the racks after it are not tried.
bool FindChassisEds(CAppParamGroup* tree, stEquipment* record)
{
    CAnalyzeEDS analyzer;
    analyzer.Init(CAnalyzeEDS::MODE_FULL);
    for (CUserParamRack* rack : racksOf(tree)) {
        QString name;
        rack->GetEdsFileName(name);
        record->pChassisEds->SetFileName(ToAnsi(name));
        if (!record->pChassisEds->FindInLibrary(CEdsFileName::TYPE_CHASSIS))
            continue;
        std::unique_ptr<CAppParamGroup> chassis = libraryTemplateCopy();
        if (!chassis)
            chassis = std::make_unique<CAppParamGroup>();
        if (!analyzer.Run(GetEdsLibraryPath() + FromAnsi(record->pChassisEds->GetLibraryFileName()),
                          chassis.get()))
            return false;
        quint32 slotCount = 0;
        if (!numberAt(chassis.get(), QStringLiteral("Modular\\DefineSlotsInRack"), slotCount))
            return false;
        // The record's count includes the adapter in slot 0. A reply of eight elements gives nine
        // slots, and the rack must then declare nine.
        if (slotCount != record->wModuleCount)
            return false;
        record->pChassisEds->SetFileName(ToAnsi(name));
        return true;
    }
    return false;
}

// Cuts the reply into elements, one per slot from slot 1 on, and looks up the module of each
// element that differs from the empty pattern. With elements of 2 bytes, the pattern "00 00" and
// the data 00 00 12 34, slot 1 is skipped, slot 2 gets the external ID "12 34" and the result is
// 1. An incomplete element at the end is ignored, as are elements beyond the slots made by
// startModules.
quint16 ReadModulesFromPattern(int length, const stQuery& query, const QByteArray& data, stEquipment* record)
{
    if (query.elementSize == 0)
        return 0;
    const int size = int(query.elementSize);
    const int usable = qMin(length, int(data.size()));
    quint16 present = 0;
    int slot = 1;
    for (int offset = 0; offset + size <= usable && slot < int(record->pModuleEds.size());
         offset += size, ++slot) {
        QStringList parts;
        for (int i = 0; i < size; ++i)
            parts.append(KelFormat(QStringLiteral("%02X"), int(quint8(data[offset + i]))));
        // The comparison is exact, so the pattern has to be written the same way: two uppercase
        // hex digits per byte, one space between bytes.
        const QString text = parts.join(u' ');
        if (text == query.pattern)
            continue;
        CEdsFileName& module = record->pModuleEds[size_t(slot)];
        module.SetExternalID(ToAnsi(text));
        // The outcome of the lookup is not tested: a slot with a module counts as present even if
        // the library does not know the module.
        module.FindModuleByExternalID(record->pChassisEds ? *record->pChassisEds : CEdsFileName());
        ++present;
    }
    return present;
}

// Walks Port1, Port2 and so on, and stops at the first number without a type name; a gap in the
// numbering therefore hides the ports after it.
bool FindVirtualBackPlane(CAppParamGroup* tree, stVirtualBackPlane& port)
{
    for (int n = 1;; ++n) {
        const QString base = KelFormat(QStringLiteral("Port\\Port%d\\"), n);
        bool present = false;
        const QString type = textAt(tree, base + QStringLiteral("Port Type Name"), present);
        if (!present)
            return false;
        if (type != QLatin1String("1_Virtual_Backplane"))
            continue;
        bool objectPresent = false;
        const QString object = textAt(tree, base + QStringLiteral("Port object"), objectPresent);
        quint32 number = 0;
        // A backplane port that lacks its object path or number is of no use for the request, so
        // the search goes on with the next port.
        if (objectPresent && numberAt(tree, base + QStringLiteral("Port Number"), number)) {
            port.portNumber = number;
            port.portObject = object;
            return true;
        }
    }
}

// The chassis must be in the library and also among the racks the station's EDS lists. Needs
// pChassisEds set. The slot count is written before the racks are compared, so it remains in the
// record even when the result is false; BuildNetworkTree therefore tests pModuleEds as well.
bool CheckChassisInModular(CAppParamGroup* tree, stEquipment* record, const stChassisInfo& chassis)
{
    if (!record->pChassisEds->FindInLibrary(CEdsFileName::TYPE_CHASSIS))
        return false;
    record->wModuleCount = quint16(qMin<int>(chassis.slotCount, kMostSlots));
    const QString matched = FromAnsi(record->pChassisEds->GetLibraryFileName());
    for (CUserParamRack* rack : racksOf(tree)) {
        QString name;
        rack->GetEdsFileName(name);
        if (name == matched)
            return true;
    }
    return false;
}

// Relies on OnCommand having initialized m_oAnalyze. Unlike the chassis analysis, it gives up when
// the library has no template. The caller's tree is replaced in any case, so it is usable only
// after a result of 1.
int CUserNetwork::LoadEquipmentEds(const CEdsFileName& identity, std::unique_ptr<CAppParamGroup>& tree)
{
    tree = libraryTemplateCopy();
    if (!tree)
        return 0;
    return m_oAnalyze.Run(identity.GetLibraryFilePath(), tree.get()) ? 1 : 0;
}

// One request returns the state of all slots, in the form that the EDS describes. The order
// matters: the slots are laid out from the reply size first, since both the chassis check and the
// module reading depend on them.
void CUserNetwork::QueryByPattern(CAppParamGroup* tree, const CEdsFileName& identity, stEquipment* record)
{
    stQuery query;
    // The element size divides the reply length below, so zero must be turned away here.
    if (!ReadModularQuery(tree, query) || query.elementSize == 0)
        return;
    bool present = false;
    const QByteArray path = hexBytes(textAt(tree, QStringLiteral("Modular\\Query\\PATH"), present));
    record->pChassisEds = std::make_unique<CEdsFileName>();
    ModularReply reply;
    if (!GetModularRequests().Send(record->HostOrderAddress(), quint8(query.service), path, reply) ||
        reply.generalStatus != 0)
        return;
    // One place is kept back for the adapter in slot 0. Sixteen bytes in elements of 2 give 8
    // modules and so 9 slots, as far as kMostSlots allows.
    const int count = qMin<int>(int(reply.data.size() / int(query.elementSize)), kMostSlots - 1);
    startModules(record, count + 1, identity);
    // A missing chassis is only reported; the modules are still read and looked up.
    if (!FindChassisEds(tree, record)) {
        quint8 b[4];
        record->AddressBytes(b);
        SendHostMessage(
            KelFormat(QStringLiteral("Device %03d.%03d.%03d.%03d : EDS file for chassis is not in "
                                     "device library\n"),
                      int(b[0]), int(b[1]), int(b[2]), int(b[3])),
            COutputInfoInterface::Error);
    }
    record->wModulesPresent = ReadModulesFromPattern(int(reply.data.size()), query, reply.data, record);
}

// Asks the backplane object for the chassis, then each slot from 1 on for its identity. Used for
// stations whose EDS declares no query path. Nothing is asked of the slots unless the chassis is
// known and listed for this station.
void CUserNetwork::QueryByBackplane(CAppParamGroup* tree, const CEdsFileName& identity, stEquipment* record)
{
    stVirtualBackPlane port;
    if (!FindVirtualBackPlane(tree, port))
        return;
    CModularRequests& requests = GetModularRequests();
    const quint32 ip = record->HostOrderAddress();
    ModularReply reply;
    if (!requests.Send(ip, kGetAttributesAll, hexBytes(port.portObject), reply) || reply.generalStatus != 0)
        return;
    stChassisInfo chassis;
    if (!chassis.Read(reply.data))
        return;
    // The chassis is looked up by product type, so the type must be exchanged before the identity
    // is built. The name is compared by its beginning only, so a longer product name that starts
    // the same way matches too.
    if (productName(record).startsWith(kPointIoAdapter) && chassis.productType == kPointIoChassisType)
        chassis.productType = kPointIoAdapterChassisType;
    record->pChassisEds = std::make_unique<CEdsFileName>(chassis.vendor, chassis.productType,
                                                         chassis.productCode, chassis.major, chassis.minor);
    if (!CheckChassisInModular(tree, record, chassis) || record->wModuleCount == 0)
        return;
    startModules(record, record->wModuleCount, identity);
    for (int slot = 1; slot < int(record->wModuleCount); ++slot) {
        ModularReply answer;
        // A slot that could not be reached keeps its empty identity, and the walk goes on to the
        // next one.
        if (!requests.SendToSlot(ip, quint8(slot), answer))
            continue;
        if (answer.generalStatus != 0)
            return;
        // SetFromIdentity is told to take kInstanceAttributeSize bytes, so a shorter answer must
        // not get there.
        if (answer.data.size() < kInstanceAttributeSize)
            continue;
        CEdsFileName& module = record->pModuleEds[size_t(slot)];
        module.SetFromIdentity(reinterpret_cast<const quint8*>(answer.data.constData()),
                               kInstanceAttributeSize);
        module.FindInLibrary(CEdsFileName::TYPE_MODULE);
    }
}

// Picks the way to read the station: a Modular\Query\PATH entry in its EDS selects the pattern
// query, otherwise the backplane is tried. The results go into the record, while the analyzed tree
// lives only for this call. If the EDS cannot be loaded the record stays untouched.
void CUserNetwork::QueryModularDevice(CEdsFileName identity, stEquipment* record)
{
    std::unique_ptr<CAppParamGroup> tree;
    if (!record || !LoadEquipmentEds(identity, tree))
        return;
    CAppParam* path = nullptr;
    if (tree->GetAt(QStringLiteral("Modular\\Query\\PATH"), path) && path)
        QueryByPattern(tree.get(), identity, record);
    else
        QueryByBackplane(tree.get(), identity, record);
}
