// The builders' requests judged by an independent decoder: each is wrapped
// in an EtherNet/IP SendRRData frame in a capture file and read back with
// tshark's CIP dissector.

#include "CipLink.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the request builders against a decoder that shares no code with them. A test builds a
// path, wraps it in a request, and passes that through an encapsulation frame and a one-packet
// capture to tshark, then searches the printed text. Byte order changes on the way: the
// encapsulation and capture headers are written little-endian, the IP and TCP headers big-endian.
// Without tshark the tests are skipped rather than failed.
void AppendU16Le(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32Le(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Network order, for the IP and TCP headers: port 44818 is 0xAF12 and goes out as AF 12. Swapped,
// it would read as another port and tshark would not pick the EtherNet/IP dissector by it.
void AppendU16Be(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// SendRRData (EtherNet/IP encapsulation command 0x6F) carrying the request
// in an unconnected data item after a null address item.
Bytes SendRRData(const Bytes& cip)
{
    // The data part is built first because the header in front of it carries its length. That
    // length leaves out the 24 header bytes: an 8-byte request gives 16 + 8 = 24 bytes of data and
    // a frame of 48.
    Bytes data;
    AppendU32Le(data, 0); // interface handle: CIP
    AppendU16Le(data, 0); // time-out
    AppendU16Le(data, 2); // item count
    AppendU16Le(data, 0x0000);
    AppendU16Le(data, 0);
    AppendU16Le(data, 0x00B2);
    AppendU16Le(data, static_cast<uint16_t>(cip.size()));
    data.insert(data.end(), cip.begin(), cip.end());
    Bytes frame;
    AppendU16Le(frame, 0x006F);
    AppendU16Le(frame, static_cast<uint16_t>(data.size()));
    AppendU32Le(frame, 0x00001234);  // session
    AppendU32Le(frame, 0);           // status
    frame.insert(frame.end(), 8, 0); // sender context
    AppendU32Le(frame, 0);           // options
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

// A capture of one raw IPv4 packet from 127.0.0.1 to TCP port 44818 of
// 127.0.0.2 (checksums left 0: the decoder does not check them by default).
Bytes Capture(const Bytes& payload)
{
    Bytes tcp;
    AppendU16Be(tcp, 50000);
    AppendU16Be(tcp, 44818);
    // Sequence and acknowledge numbers 1, then 0x50 for a header of five 32-bit words, the PSH and
    // ACK flags, the window, checksum and urgent pointer. With the two ports this makes the 20
    // bytes that 0x50 promises.
    tcp.insert(tcp.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0x50, 0x18, 0xFF, 0xFF, 0, 0, 0, 0});
    Bytes packet{0x45, 0x00};
    // The IP total length counts its own 20-byte header too; a wrong sum would make the decoder
    // cut off or misjudge the payload.
    AppendU16Be(packet, static_cast<uint16_t>(20 + tcp.size() + payload.size()));
    // Time to live 64 and protocol 6 (TCP), then the zero checksum and both addresses.
    packet.insert(packet.end(), {0, 1, 0, 0, 64, 6, 0, 0, 127, 0, 0, 1, 127, 0, 0, 2});
    packet.insert(packet.end(), tcp.begin(), tcp.end());
    packet.insert(packet.end(), payload.begin(), payload.end());
    Bytes file;
    // The magic number tells the reader the byte order of the capture headers, so they all have to
    // be written the same way, here little-endian. Version 2.4 follows.
    AppendU32Le(file, 0xA1B2C3D4);
    AppendU16Le(file, 2);
    AppendU16Le(file, 4);
    AppendU32Le(file, 0);
    AppendU32Le(file, 0);
    AppendU32Le(file, 65535);
    // With this link type the packet starts directly at the IP header, so no Ethernet header is
    // written.
    AppendU32Le(file, 101); // raw IP
    AppendU32Le(file, 0);
    AppendU32Le(file, 0);
    // Captured and original length are equal, which marks the packet as not truncated.
    AppendU32Le(file, static_cast<uint32_t>(packet.size()));
    AppendU32Le(file, static_cast<uint32_t>(packet.size()));
    file.insert(file.end(), packet.begin(), packet.end());
    return file;
}

// Writes the capture to a temporary folder and returns tshark's detailed text. The folder has to
// live until the pipe is closed, since tshark reads the file meanwhile. If tshark cannot run, the
// text is empty; a search for "Malformed" alone would then pass, so each test also requires text
// that must be present.
std::string Decode(const Bytes& cip)
{
    korvo::test::ScopedTempDir folder;
    const auto file = folder / "request.pcap";
    korvo::test::writeFileBytes(file, Capture(SendRRData(cip)));
    const std::string command = "tshark -r '" + file.string() + "' -V 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, count);
        pclose(pipe);
    }
    return text;
}

Bytes Path(uint32_t classId, uint32_t instance, uint32_t attribute)
{
    // 14 bytes fit the longest path: 4 for a 16-bit class, 6 for a 32-bit instance and 4 for a
    // 16-bit attribute.
    Bytes path(14);
    // The length goes in as the capacity and comes back as the bytes used, hence the resize
    // afterwards.
    uint16_t len = static_cast<uint16_t>(path.size());
    uint32_t status = 0;
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(classId, instance, attribute, &len, path.data(), &status), 1u);
    path.resize(len);
    return path;
}

Bytes EmRequest(uint8_t service, const Bytes& path, const Bytes& data = {})
{
    Bytes out(64);
    uint16_t len = static_cast<uint16_t>(out.size());
    uint32_t status = 0;
    // The builder wants a data pointer even for no data.
    const uint8_t none = 0;
    EXPECT_EQ(CipLink_SetEmReq(service, static_cast<uint16_t>(path.size()), path.data(),
                               static_cast<uint16_t>(data.size()), data.empty() ? &none : data.data(), &len,
                               out.data(), &status),
              1u);
    out.resize(len);
    return out;
}

class CipLinkBuildersDecoded : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!korvo::test::haveProgram("tshark"))
            GTEST_SKIP() << "tshark not found; the decoder check is skipped";
    }
};

TEST_F(CipLinkBuildersDecoded, UnconnectedSendToTheBackplane)
{
    const Bytes embedded = EmRequest(0x0E, Path(0x01, 1, 1));
    const Bytes route{0x01, 0x00};
    Bytes request(64);
    uint16_t len = static_cast<uint16_t>(request.size());
    uint32_t status = 0;
    // 5000 ms is sent as 156 ticks of 32 ms, which is why the decoder shows 4992 ms below. The
    // embedded request is 8 bytes: service, path size and three 2-byte segments.
    ASSERT_EQ(CipLink_SetUnConnectedSendReq(5000, static_cast<uint16_t>(embedded.size()), embedded.data(), 2,
                                            route.data(), &len, request.data(), &status),
              1u);
    request.resize(len);
    const std::string text = Decode(request);
    // Fatal, because without a CIP layer in the text every later search would only repeat the same
    // failure.
    ASSERT_NE(text.find("Common Industrial Protocol"), std::string::npos) << text;
    EXPECT_NE(text.find("Service: Unconnected Send (0x52)"), std::string::npos) << text;
    EXPECT_NE(text.find("Class: Connection Manager (0x06)"), std::string::npos) << text;
    EXPECT_NE(text.find("Actual Time Out: 4992ms"), std::string::npos) << text;
    EXPECT_NE(text.find("Embedded Message Request Size: 8 bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("Request Path: Identity, Instance: 0x01, Attribute: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Route Path: Port: Backplane, Address: 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST_F(CipLinkBuildersDecoded, WideInstanceAndAttributeSegments)
{
    // 0x10000 is the first instance that needs 32 bits and 0x100 the first attribute that needs
    // 16, so both wide forms are decoded in one path.
    const std::string text = Decode(EmRequest(0x0E, Path(0xF5, 0x10000, 0x100)));
    EXPECT_NE(text.find("Request Path: TCP/IP Interface, Instance: 0x00010000, Attribute: 256"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("32-Bit Instance Segment"), std::string::npos) << text;
    EXPECT_NE(text.find("16-Bit Attribute Segment"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

TEST_F(CipLinkBuildersDecoded, SixteenBitClassWithRequestData)
{
    // The two data bytes follow the path directly; a wrong path size would make the decoder take
    // them for segments or the reverse.
    const std::string text = Decode(EmRequest(0x10, Path(0x300, 1, 3), Bytes{0x01, 0x02}));
    EXPECT_NE(text.find("16-Bit Class Segment"), std::string::npos) << text;
    EXPECT_NE(text.find("Class: 0x0300"), std::string::npos) << text;
    EXPECT_NE(text.find("Set Attribute Single"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

} // namespace
