// The chassis size of the real device, read and written through the
// attribute 1 of its chassis object (class 0x300, instance 1): the device
// counts its slots with the adapter's own, the page one less.

#include "CPageChassis.h"

#include "CQRN_EipExpMsg.h"

#include "UserDevicePageTools.h"
#include "UserStatusTexts.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseHostMessages.h"

#include "CipLink.h"
#include "wire/ByteReader.h"

#include "CAppHostInterface.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QtEndian>

#include <array>

namespace {

constexpr quint32 kChassisClass = 0x300;
constexpr quint32 kChassisInstance = 1;
constexpr quint32 kSlotCountAttribute = 1;
constexpr quint8 kGetAttributeSingle = 0x0E;
// Room of a path and of a reply's data and additional status: the helper
// copies a reply up to its exchange room.
constexpr quint16 kPathRoom = CQRN_EipExpMsg::kExchangeRoom;
constexpr size_t kReplyRoom = CQRN_EipExpMsg::kExchangeRoom;
// The CIP general status of a reply too short for its value.
constexpr quint32 kNotEnoughData = 0x13;

} // namespace

// The device's address as the configuration stores it: its four bytes in
// their stored order.
quint32 CPageChassis::DeviceAddress() const
{
    CAppParamAddress* address =
        ParamAt<CAppParamAddress>(m_pDevice ? m_pDevice->GetGroup() : nullptr, userkeys::kAddress);
    QByteArray bytes;
    if (address)
        address->GetData(bytes);
    if (bytes.size() < 4)
        RaiseBadPointer(__FILE__, __LINE__);
    return qFromLittleEndian<quint32>(bytes.constData());
}

void CPageChassis::OnGetChassisSize()
{
    const kel::detail::WaitCursor wait;
    std::array<quint8, kPathRoom> path{};
    quint16 length = kPathRoom;
    quint32 status = 0;
    if (!CipLink_SetLogicalSegmentPath(kChassisClass, kChassisInstance, kSlotCountAttribute, &length,
                                       path.data(), &status)) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("CipLink_SetLogicalSegmentPath Failed!, dwStatus = %d\n"),
                      qint32(status)),
            kBoxOk);
        return;
    }
    const quint32 ip = DeviceAddress();
    // The request builder wants a data pointer even for a request without data.
    static const quint8 kNoData = 0;
    const EipExpMsgRequest request{kGetAttributeSingle, quint8(length), path.data(), 0, &kNoData};
    std::array<quint8, kReplyRoom> replyData{};
    std::array<quint16, kReplyRoom / 2> additional{};
    EipExpMsgReply reply;
    reply.data = replyData.data();
    reply.additionalStatus = additional.data();
    CQRN_EipExpMsg helper;
    status = 0;
    const bool sent = helper.SendReceive(ip, &request, &reply, &status);
    if (!sent || reply.generalStatus != 0 || status != 0) {
        CheckRequestStatus(status, reply.generalStatus);
        return;
    }
    // The slot count is 16 bits: a shorter reply has none to show.
    korvo::wire::ByteReader in(replyData.data(), reply.dataLength);
    const quint16 slotCount = in.u16le();
    if (!in.ok()) {
        CheckRequestStatus(0, kNotEnoughData);
        return;
    }
    m_strReadSize = QString::number(int(slotCount) - 1);
    UpdateData(0);
}

// The size shown as configured goes to the device, which stores it with
// the adapter's own slot.
void CPageChassis::OnSetChassisSize()
{
    const kel::detail::WaitCursor wait;
    const quint32 ip = DeviceAddress();
    UpdateData(1);
    const quint16 size = quint16(m_strConfiguredSize.toInt() & 0xFFFF);
    SetChassisSizeOnline(size, ip);
}
