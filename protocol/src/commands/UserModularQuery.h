#pragma once
// What the modular query of a detected device sends and reads: the two
// requests it makes (one to the device, one routed through its backplane
// to a slot) behind one interface that tests answer by script, and the
// records it reads from the replies.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CAppParamGroup;
class CEdsFileName;
struct stEquipment;

struct ModularReply
{
    quint8 generalStatus = 0;
    QByteArray data;
};

class CModularRequests
{
public:
    virtual ~CModularRequests() = default;
    // The request (service, path, no data) to the device at the address
    // (host order); false when nothing came back.
    virtual bool Send(quint32 ip, quint8 service, const QByteArray& path, ModularReply& reply) = 0;
    // Get_Attributes_All of the Identity of the module in the slot, routed
    // through port 1 of the device; false when nothing came back.
    virtual bool SendToSlot(quint32 ip, quint8 slot, ModularReply& reply) = 0;
};

// The requests the query sends; null puts the network's own back.
void SetModularRequests(CModularRequests* requests);
CModularRequests& GetModularRequests();

struct stQuery
{
    quint32 service = 0;
    quint32 elementSize = 0;
    QString pattern;
};

struct stVirtualBackPlane
{
    quint32 portNumber = 0;
    QString portObject;
};

// The first 14 bytes of the backplane port's reply.
struct stChassisInfo
{
    quint16 slotCount = 0;
    quint16 vendor = 0;
    quint16 productType = 0;
    quint16 productCode = 0;
    quint8 major = 0;
    quint8 minor = 0;
    static constexpr int kSize = 14;
    // False for a reply too short to hold the record.
    bool Read(const QByteArray& data);
};

// The slot count of a backplane is bounded by the one byte of the route
// path that names the slot.
inline constexpr int kMostSlots = 256;
// A slot's Identity reply shorter than this leaves the slot empty.
inline constexpr int kInstanceAttributeSize = 47;

bool ReadModularQuery(CAppParamGroup* tree, stQuery& query);
bool FindChassisEds(CAppParamGroup* tree, stEquipment* record);
quint16 ReadModulesFromPattern(int length, const stQuery& query, const QByteArray& data, stEquipment* record);
bool FindVirtualBackPlane(CAppParamGroup* tree, stVirtualBackPlane& port);
bool CheckChassisInModular(CAppParamGroup* tree, stEquipment* record, const stChassisInfo& chassis);
