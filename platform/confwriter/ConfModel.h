#pragma once
// What the module's binary configuration holds, as read from config.xml:
// the scanner's settings, the assemblies of its local slaves and tag
// targets, and the devices with their connections. Each field has the width
// it is stored with.

#include <cstdint>
#include <string>
#include <vector>

namespace confwriter {

struct ConfMaster
{
    uint16_t wEIPVersion = 0;
    uint16_t wProductType = 0;
    uint8_t byAllowReset = 0;
    uint8_t byIOEnableDisable = 0;
    uint8_t byAlignment = 0;
    uint32_t dwFWIOOpenTimeout = 0; // ms
    uint32_t dwFWEMOpenTimeout = 0; // ms
    uint16_t wEMReqTimeout = 0;     // ms
    uint32_t dwEmConnectedRPI = 0;  // µs
    uint32_t wEIPConnectionsNumber = 0;
};

struct ConfAssembly
{
    uint16_t wInstance = 0;
    uint16_t wAssemblyType = 0;
    uint16_t wRealTimeFormat = 0;
    uint16_t wDataSize = 0;
    uint16_t wLocalSlaveID = 0;
    uint16_t wLSCnxID = 0;
    uint8_t byConnectionDisable = 0;
    // Where its element stands, for the messages.
    int index = 0;
};

// One direction of a connection (originator to target, or back).
struct ConfDirection
{
    uint32_t rpi = 0; // µs
    uint8_t realTimeTransferFormat = 0;
    uint8_t connectionType = 0; // 0 null, 1 multicast, 2 point to point
    uint8_t priority = 0;       // 0 low, 1 high, 2 scheduled, 3 urgent
    bool variableSize = false;
    uint16_t size = 0;
    bool hasNetworkSize = false;
    uint16_t networkSize = 0;
};

// The rack-optimisation role of a connection.
enum class RackKind : uint8_t { None = 0, PointModule = 1, FlexModule = 2, PointDevice = 3, FlexDevice = 4 };

struct ConfConnection
{
    uint16_t wLSCnxID = 0;
    uint16_t wVendorId = 0;
    uint16_t wProductType = 0;
    uint16_t wProductCode = 0;
    uint8_t byMajorRev = 0;
    uint8_t byMinorRev = 0;
    uint8_t byConnectionDisable = 0;
    uint8_t byTimeOutMultiplier = 0;
    std::u16string name;
    std::vector<uint8_t> path;
    RackKind rack = RackKind::None;
    std::vector<uint8_t> config1;
    std::vector<uint8_t> config2;
    bool server = false;
    uint8_t transportClass = 0; // 0..15
    uint8_t trigger = 0;        // 0 cyclic, 1 change of state, 2 application
    uint8_t transport = 0;      // one bit: 1 listen only, 2 input only, 4 exclusive, 8 redundant owner
    ConfDirection originatorToTarget;
    ConfDirection targetToOriginator;
    int index = 0;
};

struct ConfDevice
{
    uint16_t wDeviceNumber = 0;
    uint32_t ipAddress = 0;
    uint16_t wVendorId = 0;
    uint32_t dwOriSerialNum = 0;
    uint32_t dwRPIOT = 0;
    uint32_t dwNetOTConnId = 0;
    uint16_t wNetOTConnParam = 0;
    uint32_t dwRPITO = 0;
    uint32_t dwNetTOConnId = 0;
    uint16_t wNetTOConnParam = 0;
    uint8_t byConnTimeOutX = 0;
    uint8_t byTransClass = 0;
    std::vector<uint8_t> path;
    std::vector<ConfConnection> connections;
    int index = 0;
};

struct ConfDocument
{
    ConfMaster master;
    std::vector<ConfAssembly> assemblies;
    std::vector<ConfDevice> devices;
};

} // namespace confwriter
