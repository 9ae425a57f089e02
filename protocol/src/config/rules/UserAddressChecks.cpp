/*
 * Tests IPv4 addresses against the module's settings, which are read from the configuration tree
 * on each call, so nothing is cached between checks. ValidateIpAgainstModule runs the whole chain:
 * range first, then address mode, then the comparisons with the module's address, mask and
 * gateway. FourAddressBytes fetches the raw bytes and hostOrder turns them into numbers with the
 * first byte highest, so that masks work as plain bit operations. The first failing test ends the
 * chain, so at most one message appears.
 */
#include "UserAddressChecks.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "wire/ByteReader.h"

namespace {

constexpr unsigned kFirstByteText = 11179;
constexpr unsigned kLoopbackText = 11060;
constexpr unsigned kBroadcastText = 11061;
constexpr unsigned kDeviceIsModuleText = 11036;
constexpr unsigned kNetworkPartZeroText = 11037;
constexpr unsigned kHostPartZeroText = 11182;
constexpr unsigned kGatewayNetworkText = 11183;
constexpr int kAddressSize = 4;

CAppParamGroup* configurationRoot()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetRootGroup() : nullptr;
}

// The four bytes, first byte first, as one number (0 when fewer than four).
quint32 hostOrder(const QByteArray& bytes)
{
    return korvo::wire::ByteReader(bytes.constData(), size_t(bytes.size()), korvo::wire::Order::Big).u32();
}

int refuse(unsigned text, unsigned style)
{
    CAppTools::MessageBoxW(ProtocolString(text), style);
    return 0;
}

int refuseWarning(unsigned text)
{
    return refuse(text, kBoxOk | kBoxExclamation);
}

QString tcpIpKey(const char* key)
{
    return userkeys::kTcpIp + QLatin1Char('\\') + QLatin1String(key);
}

// The bits that the mask leaves to the network and to the host.
int checkParts(quint32 address, quint32 mask)
{
    if ((address & mask) == 0)
        return refuseWarning(kNetworkPartZeroText);
    if ((address & ~mask) == 0)
        return refuseWarning(kHostPartZeroText);
    return 1;
}

int checkGateway(CAppParamGroup* root, quint32 address, quint32 mask)
{
    const QByteArray gateway = FourAddressBytes(root, tcpIpKey("GEN_IPGATEWAY"));
    if (gateway.isEmpty())
        return 0;
    const quint32 value = hostOrder(gateway);
    if (value != 0 && (value & mask) != (address & mask))
        return refuseWarning(kGatewayNetworkText);
    return 1;
}

} // namespace

QByteArray FourAddressBytes(CAppParamGroup* group, const QString& path)
{
    auto* param = ParamAt<CAppParamAddress>(group, path);
    if (!param || param->GetSize() != kAddressSize)
        return {};
    return QByteArray(param->GetData(), kAddressSize);
}

int GetModuleIp(quint32& address)
{
    const QByteArray bytes = FourAddressBytes(configurationRoot(), tcpIpKey("GEN_IPADDR"));
    if (bytes.isEmpty())
        return 0;
    address = hostOrder(bytes);
    return 1;
}

int CheckIpAddressRange(quint32 address)
{
    const quint32 first = address >> 24;
    if (first == 0 || first > 223)
        return refuse(kFirstByteText, kBoxOk);
    if (first == 127)
        return refuse(kLoopbackText, kBoxOk);
    const QByteArray mask = FourAddressBytes(configurationRoot(), tcpIpKey("GEN_IPMASK"));
    if (!mask.isEmpty()) {
        const quint32 host = ~hostOrder(mask);
        if (host != 0 && (address & host) == host)
            return refuse(kBroadcastText, kBoxOk);
    }
    return 1;
}

int ValidateIpAgainstModule(const QByteArray& address, int isDevice)
{
    if (address.size() != kAddressSize || !CheckIpAddressRange(hostOrder(address)))
        return 0;
    CAppParamGroup* root = configurationRoot();
    if (!root)
        return 0;
    quint32 mode = 0;
    // A missing ADDR_MODE leaves mode at 0, so the checks below still run. In another mode the
    // range check alone decides.
    if (ParamAt<CAppParam>(root, tcpIpKey("ADDR_MODE")) && root->GetValue(tcpIpKey("ADDR_MODE"), mode) &&
        mode != 0)
        return 1;
    const quint32 value = hostOrder(address);
    if (isDevice) {
        quint32 module = 0;
        if (!GetModuleIp(module))
            return 0;
        if (module == value)
            return refuseWarning(kDeviceIsModuleText);
    }
    const QByteArray mask = FourAddressBytes(root, tcpIpKey("GEN_IPMASK"));
    if (mask.isEmpty() || !checkParts(value, hostOrder(mask)))
        return 0;
    if (!isDevice && !checkGateway(root, value, hostOrder(mask)))
        return 0;
    return 1;
}
