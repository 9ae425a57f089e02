/*
 * Lays a checked ConfDocument out as the binary configuration image. WriteConfImage first splits
 * the timeouts and assigns each assembly and connection its place in the module's input and output
 * images, since the parameter block near the front already needs the final totals. It then writes
 * the records one after another, noting where each group begins, and last fills in the two headers
 * with counts, offsets and a checksum. The failures it reports occur before the first byte is
 * written, so a false result leaves the image empty.
 */
#include "ConfImageWriter.h"

#include "wire/ByteOrder.h"
#include "wire/ByteWriter.h"

#include <zlib.h>

namespace confwriter {

namespace {

using korvo::wire::ByteWriter;

constexpr uint8_t kMaxTickExponent = 16;
constexpr uint32_t kMaxTicks = 255;
constexpr size_t kNameTrailer = 5;
constexpr uint16_t kAssemblyKindMask = 0x00FF;
// Assembly kinds whose data lives in the module's images.
constexpr uint16_t kAssemblyKindInput = 19;
constexpr uint16_t kAssemblyKindOutput = 2;
// The run/idle header travels with the data of the 32-bit header format.
constexpr uint8_t kRunIdleFormat = 2;
constexpr uint16_t kSequenceCountBytes = 2;
constexpr uint16_t kRunIdleBytes = 4;

// Bits of the network connection parameters word of Forward_Open.
constexpr unsigned kConnectionTypeShift = 13;
constexpr unsigned kPriorityShift = 10;
constexpr uint16_t kVariableSizeBit = 0x0200;
// Bits of the transport class and trigger byte.
constexpr uint8_t kServerBit = 0x80;
constexpr unsigned kTriggerShift = 4;

// Running offsets of the module's input and output images.
struct ImagePlaces
{
    uint32_t alignment = 1;
    uint32_t input = 0;
    uint32_t output = 0;

    // Rounds both offsets up to the next multiple of alignment: with 4, an offset of 6 becomes (6
    // + 3) / 4 * 4 = 8, and 8 stays 8. It works for values that are no power of two, but alignment
    // must not be 0; WriteConfImage turns 0 into 1.
    void Align()
    {
        input = (input + alignment - 1) / alignment * alignment;
        output = (output + alignment - 1) / alignment * alignment;
    }
};

void Fail(std::vector<std::string>& errors, const std::string& text)
{
    errors.push_back(text);
}

std::string ConnectionPlace(const ConfDevice& device, const ConfConnection& connection)
{
    return "config.xml, element <Device> " + std::to_string(device.index) + ", <Connection> " +
           std::to_string(connection.index);
}

// Takes size bytes at the image's running offset; false past the module's
// limit.
bool Take(uint32_t& running, uint32_t size, uint16_t& at, const std::string& where, const char* image,
          std::vector<std::string>& errors)
{
    // The limit is tested before anything changes, so on failure running and at keep their values.
    // On success at is where the data starts and running is where the next begins.
    if (running + size > kConfMaxImageSize) {
        Fail(errors, where + ": the " + image + " image would need " + std::to_string(running + size) +
                         " bytes; the module holds " + std::to_string(kConfMaxImageSize) + ".");
        return false;
    }
    at = static_cast<uint16_t>(running);
    running += size;
    return true;
}

// Relies on the codes from the reader's tables, at most 2 for the type and 3 for the priority, so
// that the fields do not overlap. Type 2, priority 2 and variable size give 0x4000 | 0x0800 |
// 0x0200 = 0x4A00. The size is not part of this word; it has its own field, see NetworkSize.
uint16_t NetworkWord(const ConfDirection& direction)
{
    return static_cast<uint16_t>((direction.connectionType << kConnectionTypeShift) |
                                 (direction.priority << kPriorityShift) |
                                 (direction.variableSize ? kVariableSizeBit : 0));
}

uint16_t NetworkSize(const ConfDirection& direction)
{
    // A size given in the document is taken as it stands, even 0. Otherwise the sequence count,
    // and for the run/idle format its header, are added to the data: 8 bytes become 10, or 14 with
    // the header.
    if (direction.hasNetworkSize)
        return direction.networkSize;
    const uint32_t size = direction.size + kSequenceCountBytes +
                          (direction.realTimeTransferFormat == kRunIdleFormat ? kRunIdleBytes : 0);
    // The additions can pass 16 bits, for instance 65535 + 2, so the result is held at 65535
    // instead of wrapping to a small number.
    return static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
}

bool IsRackModule(RackKind kind)
{
    return kind == RackKind::PointModule || kind == RackKind::FlexModule;
}

void WriteParameters(ByteWriter& out, const ConfMaster& master, uint8_t emTick, uint8_t emTicks,
                     uint8_t ioTick, uint8_t ioTicks, const ImagePlaces& places)
{
    out.u32le(master.wEIPConnectionsNumber);
    out.u16le(master.byIOEnableDisable);
    out.u16le(master.byAllowReset);
    // Adding 999 before the division rounds up to whole thousands: 1000 gives 1, 1500 gives 2 and
    // 0 stays 0.
    out.u16le(static_cast<uint16_t>((master.wEMReqTimeout + 999u) / 1000u));
    out.u32le(master.dwEmConnectedRPI);
    out.u8(emTick);
    out.u8(emTicks);
    out.u8(ioTick);
    out.u8(ioTicks);
    // These are the end offsets after all placing, that is, the total size of each image, so this
    // may run only after PlaceConnections.
    out.u16le(static_cast<uint16_t>(places.input));
    out.u16le(static_cast<uint16_t>(places.output));
}

void WriteDevice(ByteWriter& out, const ConfDevice& device, uint8_t emTick, uint8_t emTicks)
{
    // Device and connection records both carry the number plus one, so the two must be changed
    // together. The reader refuses 65535, which would wrap to 0 here.
    out.u16le(static_cast<uint16_t>(device.wDeviceNumber + 1));
    out.u32be(device.ipAddress);
    out.u8(emTick);
    out.u8(emTicks);
    out.u16le(device.wVendorId);
    out.u32le(device.dwOriSerialNum);
    out.u32le(device.dwRPIOT);
    out.u32le(device.dwNetOTConnId);
    out.u16le(device.wNetOTConnParam);
    out.u32le(device.dwRPITO);
    out.u32le(device.dwNetTOConnId);
    out.u16le(device.wNetTOConnParam);
    out.u8(device.byConnTimeOutX);
    out.u8(device.byTransClass);
    out.u16le(static_cast<uint16_t>(device.path.size()));
    out.bytes(device.path.data(), device.path.size());
    // 38 is the sum of the fixed fields above, the path size included, and changes whenever one of
    // them does. The subtraction is unsigned, so a path longer than the record's room would wrap
    // to a huge count; ReadDevice keeps it to 8 bytes.
    out.zeros(kConfDeviceRecordSize - 38 - device.path.size());
}

// Where a connection's data stands in the two images.
struct ConnectionPlaces
{
    uint16_t input = 0;
    uint16_t output = 0;
};

void WriteConnection(ByteWriter& out, const ConfDevice& device, const ConfConnection& connection,
                     const ConnectionPlaces& places)
{
    const ConfDirection& ot = connection.originatorToTarget;
    const ConfDirection& to = connection.targetToOriginator;
    // The path is counted in 16-bit words, rounded up: 5 bytes make 3 words, and one zero byte is
    // added after them. CheckConnection has made sure that the count fits in its single byte.
    const size_t pathWords = (connection.path.size() + 1) / 2;
    out.u16le(static_cast<uint16_t>(device.wDeviceNumber + 1));
    out.u16le(connection.wVendorId);
    out.u16le(connection.wProductType);
    out.u16le(connection.wProductCode);
    out.u8(connection.byMajorRev);
    out.u8(connection.byMinorRev);
    out.u8(connection.byConnectionDisable);
    out.u8(connection.byTimeOutMultiplier);
    // Server, trigger and class share one byte: a server with trigger 1 and class 1 gives 0x80 |
    // 0x10 | 0x01 = 0x91. The class must stay below 16 so as not to reach the trigger bits.
    out.u8(static_cast<uint8_t>((connection.server ? kServerBit : 0) | (connection.trigger << kTriggerShift) |
                                connection.transportClass));
    out.u8(connection.transport);
    out.u32le(ot.rpi);
    out.u16le(NetworkWord(ot));
    out.u32le(to.rpi);
    out.u16le(NetworkWord(to));
    out.u8(ot.realTimeTransferFormat);
    out.u8(to.realTimeTransferFormat);
    out.u8(static_cast<uint8_t>(pathWords));
    out.u8(0);
    out.bytes(connection.path.data(), connection.path.size());
    out.zeros(pathWords * 2 - connection.path.size());
    out.u16le(static_cast<uint16_t>(connection.config1.size()));
    out.bytes(connection.config1.data(), connection.config1.size());
    // Counts UTF-16 units, not bytes, so a character outside the basic plane counts as two. The
    // units follow in big-endian order, unlike the numbers around them.
    out.u8(static_cast<uint8_t>(connection.name.size()));
    for (char16_t unit : connection.name)
        out.u16be(unit);
    out.zeros(kNameTrailer);
    out.u16le(connection.wLSCnxID);
    out.u16le(to.size);
    out.u16le(places.input);
    out.u16le(ot.size);
    out.u16le(static_cast<uint16_t>(connection.rack));
    out.u16le(places.output);
    out.u16le(NetworkSize(to));
    out.u16le(NetworkSize(ot));
    out.u16le(0);
    out.u16le(static_cast<uint16_t>(connection.config2.size()));
    out.bytes(connection.config2.data(), connection.config2.size());
    out.zeros(kConfConnectionTrailerSize);
}

void WriteAssembly(ByteWriter& out, const ConfAssembly& assembly, uint16_t place)
{
    out.u16le(assembly.wInstance);
    out.u16le(assembly.wAssemblyType);
    out.u16le(assembly.wRealTimeFormat);
    out.u16le(assembly.wDataSize);
    out.u16le(assembly.wLocalSlaveID);
    out.u16le(assembly.wLSCnxID);
    out.u16le(place);
    out.u16le(assembly.byConnectionDisable);
}

// The sizes that the records carry in a byte or a word.
bool CheckConnection(const ConfDevice& device, const ConfConnection& connection,
                     std::vector<std::string>& errors)
{
    const std::string where = ConnectionPlace(device, connection);
    // Comparing the count before and after lets one call report several oversized parts, whatever
    // the list held already.
    const size_t before = errors.size();
    if ((connection.path.size() + 1) / 2 > 0xFF)
        Fail(errors, where + ", attribute \"ePath\": " + std::to_string(connection.path.size()) +
                         " bytes do not fit in 255 words.");
    if (connection.name.size() > 0xFF)
        Fail(errors, where + ", attribute \"connectionNameString\": " +
                         std::to_string(connection.name.size()) + " characters do not fit in 255.");
    if (connection.config1.size() > 0xFFFF)
        Fail(errors, where + ", <Config1>, attribute \"Value\": more than 65535 bytes.");
    if (connection.config2.size() > 0xFFFF)
        Fail(errors, where + ", <Config2>, attribute \"Value\": more than 65535 bytes.");
    return errors.size() == before;
}

bool PlaceAssemblies(const ConfDocument& document, ImagePlaces& places, std::vector<uint16_t>& at,
                     std::vector<std::string>& errors)
{
    // Assemblies are packed without alignment, in document order. Kinds other than input and
    // output take no bytes and get place 0, but still add an entry, because WriteConfImage pairs
    // places with assemblies by index.
    for (const ConfAssembly& assembly : document.assemblies) {
        uint16_t place = 0;
        const uint16_t kind = assembly.wAssemblyType & kAssemblyKindMask;
        const std::string where =
            "config.xml, element <Assembly> " + std::to_string(assembly.index) + ", attribute \"wDataSize\"";
        if (kind == kAssemblyKindInput &&
            !Take(places.input, assembly.wDataSize, place, where, "input", errors))
            return false;
        if (kind == kAssemblyKindOutput &&
            !Take(places.output, assembly.wDataSize, place, where, "output", errors))
            return false;
        at.push_back(place);
    }
    return true;
}

bool PlaceConnections(const ConfDocument& document, ImagePlaces& places, std::vector<ConnectionPlaces>& at,
                      std::vector<std::string>& errors)
{
    for (const ConfDevice& device : document.devices) {
        // Each device starts on an aligned offset, even one that has no connections.
        places.Align();
        for (const ConfConnection& connection : device.connections) {
            if (!CheckConnection(device, connection, errors))
                return false;
            ConnectionPlaces place;
            // A rack module gets the current offsets and takes no bytes, so the next connection
            // can start at the same place. With alignment 4 and an input offset of 18, a module
            // gets 18, and an ordinary connection after it is moved up to 20.
            if (IsRackModule(connection.rack)) {
                place.input = static_cast<uint16_t>(places.input);
                place.output = static_cast<uint16_t>(places.output);
            } else {
                places.Align();
                const std::string where = ConnectionPlace(device, connection);
                if (!Take(places.input, connection.targetToOriginator.size, place.input,
                          where + ", <Target2OriginatorParameters>, <Size>, attribute \"Constant\"", "input",
                          errors) ||
                    !Take(places.output, connection.originatorToTarget.size, place.output,
                          where + ", <Originator2TargetParameters>, <Size>, attribute \"Constant\"", "output",
                          errors))
                    return false;
            }
            at.push_back(place);
        }
    }
    return true;
}

bool SplitTimeout(uint32_t milliseconds, const char* attribute, uint8_t& tick, uint8_t& ticks,
                  std::vector<std::string>& errors)
{
    if (SplitOpenTimeout(milliseconds, tick, ticks))
        return true;
    Fail(errors, std::string("config.xml, element <Master>, attribute \"") + attribute +
                     "\": " + std::to_string(milliseconds) + " ms is longer than 255 ticks of 65536 ms.");
    return false;
}

} // namespace

// Picks the smallest exponent, and so the finest tick, with which the count stays below 255. 1000
// ms needs exponent 2, as 255 << 2 = 1020, and gives 250 ticks. The shift rounds down: 10000 ms
// gives exponent 6 and 156 ticks, or 9984 ms. On false neither output is set.
bool SplitOpenTimeout(uint32_t milliseconds, uint8_t& tick, uint8_t& ticks)
{
    for (uint8_t exponent = 0; exponent <= kMaxTickExponent; ++exponent) {
        if (uint64_t(kMaxTicks) << exponent > milliseconds) {
            tick = exponent;
            ticks = static_cast<uint8_t>(milliseconds >> exponent);
            return true;
        }
    }
    return false;
}

bool WriteConfImage(const ConfDocument& document, std::vector<uint8_t>& image,
                    std::vector<std::string>& errors)
{
    image.clear();
    const ConfMaster& master = document.master;
    uint8_t emTick = 0, emTicks = 0, ioTick = 0, ioTicks = 0;
    // Both timeouts are split before either result is tested, so that two bad values are reported
    // together.
    const bool emSplit = SplitTimeout(master.dwFWEMOpenTimeout, "dwFWEMOpenTimeout", emTick, emTicks, errors);
    const bool ioSplit = SplitTimeout(master.dwFWIOOpenTimeout, "dwFWIOOpenTimeout", ioTick, ioTicks, errors);
    if (!emSplit || !ioSplit)
        return false;
    size_t connectionCount = 0;
    for (const ConfDevice& device : document.devices)
        connectionCount += device.connections.size();
    // The header stores each of these counts in 16 bits.
    if (document.devices.size() > 0xFFFF || connectionCount > 0xFFFF || document.assemblies.size() > 0xFFFF) {
        Fail(errors, "config.xml holds more than 65535 devices, connections or assemblies.");
        return false;
    }
    ImagePlaces places;
    places.alignment = master.byAlignment == 0 ? 1 : master.byAlignment;
    std::vector<uint16_t> assemblyPlaces;
    std::vector<ConnectionPlaces> connectionPlaces;
    // Assemblies come first and so take the start of both images; the connections follow on from
    // the offsets they leave.
    if (!PlaceAssemblies(document, places, assemblyPlaces, errors) ||
        !PlaceConnections(document, places, connectionPlaces, errors))
        return false;

    ByteWriter out(image);
    // Reserves both headers as zeros. Their offsets and total size are known only at the end, and
    // the bytes not filled in later stay zero.
    out.zeros(kConfGeneralHeaderSize + kConfEipHeaderSize);
    const uint32_t parameterOffset = static_cast<uint32_t>(out.size());
    WriteParameters(out, master, emTick, emTicks, ioTick, ioTicks, places);
    const uint32_t deviceOffset = static_cast<uint32_t>(out.size());
    for (const ConfDevice& device : document.devices)
        WriteDevice(out, device, emTick, emTicks);
    const uint32_t connectionOffset = static_cast<uint32_t>(out.size());
    // The places were added device by device and connection by connection, so this loop must run
    // in the same order for next to pick the right one.
    size_t next = 0;
    for (const ConfDevice& device : document.devices) {
        for (const ConfConnection& connection : device.connections)
            WriteConnection(out, device, connection, connectionPlaces[next++]);
    }
    const uint32_t assemblyOffset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < document.assemblies.size(); ++i)
        WriteAssembly(out, document.assemblies[i], assemblyPlaces[i]);

    // Taken only after the last record is written, since a growing vector may move its storage and
    // leave an earlier pointer dangling.
    uint8_t* header = image.data();
    korvo::wire::StoreU16Le(header, kConfFileVersion);
    korvo::wire::StoreU16Le(header + 2, master.wEIPVersion);
    korvo::wire::StoreU16Le(header + 4, master.wProductType);
    korvo::wire::StoreU32Le(header + 12, static_cast<uint32_t>(image.size()));
    korvo::wire::StoreU32Le(header + 24, kConfGeneralHeaderSize);
    uint8_t* eip = header + kConfGeneralHeaderSize;
    korvo::wire::StoreU16Le(eip + 2, static_cast<uint16_t>(document.devices.size()));
    korvo::wire::StoreU16Le(eip + 4, static_cast<uint16_t>(connectionCount));
    korvo::wire::StoreU16Le(eip + 6, static_cast<uint16_t>(document.assemblies.size()));
    korvo::wire::StoreU32Le(eip + 10, parameterOffset);
    korvo::wire::StoreU32Le(eip + 14, deviceOffset);
    korvo::wire::StoreU32Le(eip + 18, connectionOffset);
    korvo::wire::StoreU32Le(eip + 22, assemblyOffset);
    // The checksum covers everything after the general header, so the second header must be
    // complete by now. The general header is left out, which lets the result be stored inside it
    // without changing the sum.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data() + kConfGeneralHeaderSize,
                            static_cast<uInt>(image.size() - kConfGeneralHeaderSize));
    korvo::wire::StoreU32Le(header + 8, static_cast<uint32_t>(crc));
    return true;
}

} // namespace confwriter
