// The connection records of a configuration image: loaded into the
// connection configuration object with their parts, sizes and rack roles;
// a record cut anywhere, data beyond the images and refused rack roles
// refuse the whole image and leave nothing behind.

#include "IoTestSupport.h"

#include "../stack/StackTestSupport.h"

#include "TestLoopback.h"

#include "../../connections/CcoConnectionRecord.h"
#include "../../io/CcoObject.h"
#include "../../io/ConnectionImage.h"
#include "../../io/IoSocket.h"
#include "../../io/RackOptimisation.h"
#include "../../stack/EipStack.h"
#include "../../stack/ScannerImage.h"
#include "../../stack/StackState.h"
#include "wire/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ciplink::test {
namespace io_image {

using Bytes = std::vector<uint8_t>;

// Builds scanner images from ImageConnection and ImageDevice values, loads them through
// SCN_LoadConfiguration into a running stack, and checks what reached the configuration object,
// the image counts and the rack code. Loading is all or nothing: after a refusal,
// ExpectNothingLoaded must find no instance, no open change session and no rack head 1. The
// fixture starts the stack before each test and expects a clean EIP_Exit after it, so a test that
// stops the stack itself has to start it again.
const uint32_t kImageLocalIp = korvo::test::OwnLoopback(0x7F5E0001); // 127.B.0.1
constexpr uint32_t kDeviceIp = 0x7F5E0102;

class CipLinkConnectionImage : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // The tick source is set before the stack starts and taken away only after EIP_Exit,
        // because it points at a member of the fixture that must outlive its use by the stack.
        TIMER_SetTickSource(&m_ticks);
        EipInitParameters parameters{kImageLocalIp, 0xFFFF0000u, 0, 5000000, 0};
        ASSERT_TRUE(EIP_Init(&parameters));
    }
    void TearDown() override
    {
        EXPECT_TRUE(EIP_Exit());
        TIMER_SetTickSource(nullptr);
        StackFixture::TearDown();
    }
    static bool Load(const Bytes& image, uint32_t size)
    {
        // The size is passed apart from the buffer, so a test can present a cut image by giving a
        // smaller size for the same bytes.
        return SCN_LoadConfiguration(image.data(), size, nullptr);
    }
    static bool Load(const Bytes& image) { return Load(image, static_cast<uint32_t>(image.size())); }
    // Nothing of a refused image stays.
    static void ExpectNothingLoaded()
    {
        EXPECT_EQ(CCO_InstanceCount(), 0);
        EXPECT_EQ(COCO_State(), kCcoStateComplete) << "the session ended";
        EXPECT_EQ(ROS_HeadReopenWait(1), 0u);
    }

    ManualTickSource m_ticks;
};

TEST_F(CipLinkConnectionImage, RecordsBecomeInstancesWithEveryPart)
{
    ImageConnection head;
    head.rackType = kRosHead;
    head.rpiTO = 20000;
    ImageConnection module;
    module.number = 2;
    module.rackType = kRosModule;
    module.headAndSlot = 0x0105; // head 1, slot 5
    module.multiplier = 3;
    module.path = {0x20, 0x04, 0x24, 0x02, 0x2C, 0xC6, 0x2C, 0x64};
    module.name = u"Module \u00e9";
    module.inputOffset = 8;
    module.outputSize = 0;
    // The low bits carry the connection size and 0x4000 the point to point type. The size is 6
    // although the record has no output data.
    module.netOT = 0x4000 | 6;
    const Bytes image = ScannerImageBytes({{1, kDeviceIp}}, {head, module});
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(CCO_InstanceCount(), 2);
    EXPECT_EQ(SCN_ImageCounts().wConnections, 2);
    // The counts are sums over the records: two inputs of 8 bytes give 16, and the head's 4 output
    // bytes plus the module's 0 give 4.
    EXPECT_EQ(SCN_ImageCounts().wInputSize, 16);
    EXPECT_EQ(SCN_ImageCounts().wOutputSize, 4);
    EXPECT_TRUE(IO_ImageHasIo());

    const CcoConnectionRecord* second = CCO_Instance(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->wConnectionFlags, 0x0020);
    EXPECT_EQ(second->dwCsDataIndex, 0x4B4F5256u);
    EXPECT_EQ(second->byTimeoutMultiplier, 3);
    EXPECT_EQ(second->byTransportTrigger, 0x01);
    EXPECT_EQ(second->wNetParamOT, 0x4006);
    EXPECT_EQ(second->dwRpiTO, 10000u);
    ASSERT_EQ(second->byPathSizeWords, 4);
    // The path size counts 16-bit words, so 4 words stand for the 8 path bytes set above.
    EXPECT_EQ(Bytes(second->lpbyPath, second->lpbyPath + 8), module.path);
    ASSERT_EQ(second->byNameLength, 8);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(second->lpwName), 8), module.name)
        << "the name's characters are big-endian in the image";
    ASSERT_EQ(second->wImplementationSize, 18);
    // The implementation data is a packed little-endian block, so its fields are read by byte
    // offset and not through a struct.
    const auto* fields = static_cast<const uint8_t*>(second->lpImplementationData);
    EXPECT_EQ(korvo::wire::LoadU16Le(fields + 0), 2);       // connection number
    EXPECT_EQ(korvo::wire::LoadU16Le(fields + 4), 8);       // input offset
    EXPECT_EQ(korvo::wire::LoadU16Le(fields + 16), 0x0105); // head and slot

    EXPECT_EQ(ROS_HeadReopenWait(1), 1040u) << "the larger RPI of the head: 20 ms";
    uint8_t state = 0;
    EXPECT_TRUE(ROS_ModuleState(2, &state, nullptr));

    SCN_CleanConfiguration();
    ExpectNothingLoaded();
    EXPECT_FALSE(IO_ImageHasIo());
}

TEST_F(CipLinkConnectionImage, ARecordCutAnywhereRefusesTheImage)
{
    ImageConnection first;
    ImageConnection second;
    second.number = 2;
    second.inputOffset = 8;
    second.outputOffset = 4;
    const Bytes image = ScannerImageBytes({{1, kDeviceIp}}, {first, second});
    const uint32_t start = kImageConnectionsOffset + 46;
    // The uncut image has to load first. That proves the refusals below come from the cut alone,
    // and the cleanup lets each of them start from an empty configuration.
    ASSERT_TRUE(Load(image));
    SCN_CleanConfiguration();
    // Once the size reaches past the first record, that record is whole and only the second is
    // cut, so these rounds also check that an instance already read is taken back.
    for (uint32_t size = start; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Load(image, size));
        ExpectNothingLoaded();
    }
}

TEST_F(CipLinkConnectionImage, DataBeyondTheImagesOrRefusedRolesRefuseTheImage)
{
    struct Case
    {
        const char* what;
        ImageConnection second;
    };
    ImageConnection beyondInput;
    beyondInput.number = 2;
    // The default input is 8 bytes long, so this one would end at 4995 + 8 = 5003, past the 5000
    // bytes of the image.
    beyondInput.inputOffset = 4995;
    ImageConnection beyondOutput;
    beyondOutput.number = 2;
    // With 4 output bytes the end is 4997 + 4 = 5001, a single byte too far.
    beyondOutput.outputOffset = 4997;
    ImageConnection orphanModule;
    orphanModule.number = 2;
    orphanModule.rackType = kRosModule;
    orphanModule.headAndSlot = 0x0701; // no head 7
    ImageConnection unknownRole;
    unknownRole.number = 2;
    unknownRole.rackType = 9;
    const Case cases[] = {{"input beyond 5000 bytes", beyondInput},
                          {"output beyond 5000 bytes", beyondOutput},
                          {"a module of no head", orphanModule},
                          {"an unknown rack role", unknownRole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first record is valid and only the second is bad, so a refusal has to undo the first
        // as well.
        EXPECT_FALSE(Load(ScannerImageBytes({{1, kDeviceIp}}, {ImageConnection{}, c.second})));
        ExpectNothingLoaded();
    }

    // Many records, each inside the images, whose sum is not.
    std::vector<ImageConnection> many;
    // The inputs add up to 11 x 480 = 5280 bytes, over the limit of 5000; without the last record
    // they come to 4800. Each connection size is 482, two more than its data.
    for (uint16_t number = 1; number <= 11; ++number) {
        ImageConnection connection;
        connection.number = number;
        connection.inputSize = 480;
        connection.netTO = 0x4000 | 482;
        many.push_back(connection);
    }
    EXPECT_FALSE(Load(ScannerImageBytes({{1, kDeviceIp}}, many))) << "11 x 480 input bytes";
    many.pop_back();
    EXPECT_TRUE(Load(ScannerImageBytes({{1, kDeviceIp}}, many))) << "10 x 480";
    EXPECT_EQ(SCN_ImageCounts().wInputSize, 4800);
}

// The stack ends right after an image configured its devices: the socket
// task still holds mails that point at the device table, which must not be
// gone before they are handled.
TEST_F(CipLinkConnectionImage, TheStackEndsRightAfterAnImageConfiguredItsDevices)
{
    std::vector<ImageDevice> devices;
    for (uint16_t number = 1; number <= 40; ++number)
        devices.push_back({number, kDeviceIp + number});
    const Bytes image = ScannerImageBytes(devices, {});
    // Whether mails are still waiting when the stack stops depends on the timing of the socket
    // task, so one run proves little and the sequence is repeated.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        for (int load = 0; load < 2; ++load)
            ASSERT_TRUE(Load(image));
        // No wait may be put between the loads and this call, or the mails would be handled before
        // the stack ends and the test would check nothing.
        ASSERT_TRUE(EIP_Exit());
        EipInitParameters parameters{kImageLocalIp, 0xFFFF0000u, 0, 5000000, 0};
        // The next run, and TearDown after the last one, need a running stack.
        ASSERT_TRUE(EIP_Init(&parameters));
    }
}

} // namespace io_image
} // namespace ciplink::test
