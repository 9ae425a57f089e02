// Scanner configuration images.

#include "IoImageBytes.h"

#include "wire/ByteOrder.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace ciplink::test {

// Serialises one connection in the order the fields are written, little-endian except for the
// name. The path needs an even number of bytes, as its length is stored in words, and the name at
// most 255 characters, as its length is a single byte.
std::vector<uint8_t> ConnectionRecordBytes(const ImageConnection& connection)
{
    // 30 bytes precede the path. After it come 2 for the configuration size, 2 for the name length
    // and its pad, the name, 4, the nine 16-bit fields (18) and 2 more. The last 88 are never
    // written and stay zero.
    std::vector<uint8_t> record(30 + connection.path.size() + 2 + 2 + 2 * connection.name.size() + 4 + 18 +
                                2 + 88);
    korvo::wire::ByteWriter out(record.data(), record.size());
    out.u16le(connection.flags);
    out.u16le(0); // electronic key: vendor, product type and code, revision
    out.u16le(0);
    out.u16le(0);
    out.u8(0);
    out.u8(0);
    out.u32le(connection.originatorSerial);
    out.u8(connection.multiplier);
    out.u8(connection.transport);
    out.u32le(connection.rpiOT);
    out.u16le(connection.netOT);
    out.u32le(connection.rpiTO);
    out.u16le(connection.netTO);
    // An 8-byte path is stored as 4.
    out.u8(static_cast<uint8_t>(connection.path.size() / 2));
    out.u8(0);
    out.bytes(connection.path.data(), connection.path.size());
    out.u16le(0); // no configuration data
    out.u8(static_cast<uint8_t>(connection.name.size()));
    out.u8(0);
    for (char16_t character : connection.name)
        out.u16be(static_cast<uint16_t>(character));
    out.u16le(0); // implementation type
    out.u16le(0);
    const uint16_t fields[9] = {connection.number,     connection.device,       connection.inputOffset,
                                connection.inputSize,  connection.outputOffset, 0,
                                connection.outputSize, connection.rackType,     connection.headAndSlot};
    for (uint16_t field : fields)
        out.u16le(field);
    out.u16le(0); // no second configuration block
    return record;
}

// Lays the image out as header, configuration block at 28, parameters at 54, device records,
// connections, assemblies. The variable-length parts are appended, so their offsets can be stored
// only once the preceding part is complete.
std::vector<uint8_t> ScannerImageBytes(const std::vector<ImageDevice>& devices,
                                       const std::vector<ImageConnection>& connections, uint16_t ioControl,
                                       const std::vector<ImageAssembly>& assemblies)
{
    constexpr uint32_t kConfiguration = 28;
    constexpr uint32_t kParameters = 54;
    constexpr uint32_t kDeviceRecord = 46;
    // Device records start at kImageConnectionsOffset and the connections follow: two devices push
    // them 92 bytes further.
    const uint32_t connectionsAt =
        kImageConnectionsOffset + static_cast<uint32_t>(devices.size()) * kDeviceRecord;
    std::vector<uint8_t> image(connectionsAt, 0);
    uint8_t* p = image.data();
    korvo::wire::StoreU16Le(p, 0x300);
    korvo::wire::StoreU32Le(p + 24, kConfiguration);
    korvo::wire::StoreU16Le(p + kConfiguration + 2, static_cast<uint16_t>(devices.size()));
    korvo::wire::StoreU16Le(p + kConfiguration + 4, static_cast<uint16_t>(connections.size()));
    korvo::wire::StoreU32Le(p + kConfiguration + 10, kParameters);
    korvo::wire::StoreU32Le(p + kConfiguration + 14, kImageConnectionsOffset);
    korvo::wire::StoreU32Le(p + kConfiguration + 18, connectionsAt);
    korvo::wire::StoreU16Le(p + kParameters + 4, ioControl);
    korvo::wire::StoreU16Le(p + kParameters + 8, 5); // general explicit time-out, seconds
    korvo::wire::StoreU32Le(p + kParameters + 10, 2000000);
    p[kParameters + 14] = 6; // 64 ms x 100
    p[kParameters + 15] = 100;
    p[kParameters + 16] = 6;
    p[kParameters + 17] = 100;
    korvo::wire::StoreU16Le(p + kParameters + 18, 5000);
    korvo::wire::StoreU16Le(p + kParameters + 20, 5000);
    for (size_t i = 0; i < devices.size(); ++i) {
        uint8_t* record = p + kImageConnectionsOffset + i * kDeviceRecord;
        korvo::wire::StoreU16Le(record, devices[i].number);
        // The address is the one big-endian field of the device record.
        korvo::wire::StoreU32Be(record + 2, devices[i].ip);
        record[6] = 6;
        record[7] = 100;
        korvo::wire::StoreU32Le(record + 14, 2000000); // class 3 RPIs
        korvo::wire::StoreU16Le(record + 22, 0x43F8);
        korvo::wire::StoreU32Le(record + 24, 2000000);
        korvo::wire::StoreU16Le(record + 32, 0x43F8);
        record[35] = 0xA3;
        // The 4 equals the path's length in bytes, whereas a connection record counts its path in
        // words.
        korvo::wire::StoreU16Le(record + 36, 4);
        const uint8_t path[] = {0x20, 0x02, 0x24, 0x01};
        std::memcpy(record + 38, path, sizeof path);
    }
    for (const ImageConnection& connection : connections) {
        const std::vector<uint8_t> record = ConnectionRecordBytes(connection);
        image.insert(image.end(), record.begin(), record.end());
    }
    // The inserts above may have moved the buffer, so `p` can no longer be used and the address is
    // taken afresh.
    korvo::wire::StoreU16Le(image.data() + kConfiguration + 6, static_cast<uint16_t>(assemblies.size()));
    // The current size is where the first assembly will land, so this has to come after the
    // connections and before the loop. Without assemblies it is simply the end of the image, with
    // a count of 0.
    korvo::wire::StoreU32Le(image.data() + kConfiguration + 22, static_cast<uint32_t>(image.size()));
    for (const ImageAssembly& assembly : assemblies)
        for (uint16_t value : {assembly.instance, assembly.roleType, assembly.kind, assembly.size,
                               assembly.pairing, assembly.localSlave, assembly.offset}) {
            // Low byte first; the seven values make 14 bytes for each assembly.
            image.push_back(static_cast<uint8_t>(value));
            image.push_back(static_cast<uint8_t>(value >> 8));
        }
    return image;
}

} // namespace ciplink::test
