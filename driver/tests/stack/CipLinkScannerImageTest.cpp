// The scanner configuration image: a small image loads its devices and
// parameters; wrong versions, cut images and records the stack cannot
// carry are refused.

#include "MessagingTestSupport.h"

#include "CipLink.h"

#include "../../connections/ConnectionManager.h"
#include "wire/ByteOrder.h"
#include "../../stack/EmBlocks.h"
#include "../../stack/ScannerDevices.h"
#include "../../stack/ScannerImage.h"
#include "../../stack/StackState.h"
#include "../../objects/AssemblyAdapter.h"
#include "../../objects/AssemblyObject.h"
#include "../../objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace ciplink::test {
namespace {

// Builds a small valid configuration image in memory, loads it with SCN_LoadConfiguration and
// checks what reached the devices, the time-outs, the exchange area and the adapter assemblies.
// The refusal tests start from the same image and spoil one thing, so a refusal can be put down to
// that change. Sections are found through offsets stored in the image and counted from its start.
// A load changes state shared by the whole stack, so SCN_CleanConfiguration has to follow it, in
// the test or in TearDown.
constexpr uint32_t kConfiguration = 28;
// The configuration section takes the 26 bytes from 28 to 54, and the parameter section the 22
// bytes from 54 to 76.
constexpr uint32_t kParameters = 54;
constexpr uint32_t kDevices = 76;

// Header, configuration section, parameter section and two devices.
std::vector<uint8_t> SmallImage()
{
    // Everything starts as zero, so counts and offsets not written below, such as those of the
    // assemblies, say that there is nothing to load.
    std::vector<uint8_t> image(kDevices + 2 * kImageDeviceRecordSize, 0);
    uint8_t* p = image.data();
    korvo::wire::StoreU16Le(p, kImageFileVersion);
    korvo::wire::StoreU32Le(p + 24, kConfiguration);
    korvo::wire::StoreU16Le(p + kConfiguration + 2, 2); // devices
    korvo::wire::StoreU32Le(p + kConfiguration + 10, kParameters);
    korvo::wire::StoreU32Le(p + kConfiguration + 14, kDevices);
    korvo::wire::StoreU16Le(p + kParameters + 8, 9); // general time-out, seconds
    korvo::wire::StoreU32Le(p + kParameters + 10, 2000000);
    // The first byte is a power of two in milliseconds, the second a number of ticks: 2^6 = 64 ms
    // times 100 gives 6400 ms. The I/O pair below gives 16 ms times 50 = 800 ms.
    p[kParameters + 14] = 6; // explicit ticks
    p[kParameters + 15] = 100;
    p[kParameters + 16] = 4; // I/O ticks
    p[kParameters + 17] = 50;
    korvo::wire::StoreU16Le(p + kParameters + 18, 400);
    korvo::wire::StoreU16Le(p + kParameters + 20, 500);
    for (uint32_t i = 0; i < 2; ++i) {
        uint8_t* record = p + kDevices + i * kImageDeviceRecordSize;
        // The devices get the numbers 10 and 11, with addresses that also differ by one.
        korvo::wire::StoreU16Le(record, static_cast<uint16_t>(10 + i));
        // The address is the one big-endian field here; a test that patches it has to keep to that
        // order.
        korvo::wire::StoreU32Be(record + 2, 0x7F0D0700 + i); // big-endian in the image
        record[6] = 7;
        record[7] = 234;
        korvo::wire::StoreU16Le(record + 8, 0x1234);
        korvo::wire::StoreU32Le(record + 14, 500000); // O->T RPI
        korvo::wire::StoreU16Le(record + 22, 0x43FF);
        korvo::wire::StoreU32Le(record + 24, 500000); // T->O RPI
        korvo::wire::StoreU16Le(record + 32, 0x43FF);
        record[35] = 0xA3;
        // Length in bytes. The loaded connection record counts words, so 4 here becomes a
        // byPathSizeWords of 2.
        korvo::wire::StoreU16Le(record + 36, 4);
        const uint8_t path[] = {0x20, 0x02, 0x24, 0x01};
        std::memcpy(record + 38, path, sizeof path);
    }
    return image;
}

class CipLinkScannerImage : public MessagingFixture
{
protected:
    void TearDown() override
    {
        // Runs even when an assertion ended the test early. Tests that have already cleaned up
        // clean a second time here, so a repeated call must do no harm.
        SCN_CleanConfiguration();
        MessagingFixture::TearDown();
    }
};

TEST_F(CipLinkScannerImage, SmallImageLoadsItsDevicesAndParameters)
{
    const std::vector<uint8_t> image = SmallImage();
    uint8_t userFlags = 0;
    uint8_t stackFlags = 0;
    // The area points at two local bytes, which the stack writes to when the exchange starts.
    ScnExchangeArea area{};
    area.userFlags = &userFlags;
    area.stackFlags = &stackFlags;
    ASSERT_TRUE(SCN_LoadConfiguration(image.data(), static_cast<uint32_t>(image.size()), &area));
    EXPECT_EQ(SCN_ImageCounts().wDevices, 2);
    const ScnDevice* device = SCN_Device(11);
    // Asserted first, because the lines below go through lpStd and lpCcoEM, which an unconfigured
    // device may not have.
    ASSERT_TRUE(device->wConfigured);
    EXPECT_EQ(device->lpStd->dwIpAddress, 0x7F0D0701u);
    EXPECT_EQ(device->lpCcoEM->dwRpiOT, 500000u);
    EXPECT_EQ(device->lpCcoEM->wVendorId, 0x1234);
    EXPECT_EQ(device->lpCcoEM->byPathSizeWords, 2);
    EXPECT_EQ(device->lpCcoEM->lpbyPath[1], 0x02);
    EXPECT_EQ(CM_EmTicks().timeOutTicks, 100);
    EXPECT_EQ(CM_IoTicks().timePerTick, 4);
    // The image says 9 seconds; the stack keeps microseconds.
    EXPECT_EQ(EM_GeneralTimeoutUs(), 9000000u);
    EXPECT_EQ(SCN_ImageParameters().wOutputLimit, 500);
    EXPECT_TRUE(SCN_ExchangeActive());
    EXPECT_EQ(userFlags, 3);
    EXPECT_EQ(stackFlags, 3);
    // Called inside the test, while userFlags and stackFlags still exist. TearDown would be too
    // late, as it runs after these locals are gone.
    SCN_CleanConfiguration();
    EXPECT_FALSE(SCN_Device(11)->wConfigured);
    EXPECT_FALSE(SCN_ExchangeActive());
}

// What the configuration-file writer made of a document with two devices
// and no connection (its own tests pin these bytes).
TEST_F(CipLinkScannerImage, TheConfigurationWritersDeviceOnlyImageLoads)
{
    std::ifstream file(KORVO_SOURCE_DIR "/platform/tests/data/confwriter/devices-only.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading the line as a
    // function declaration.
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // A file that could not be opened gives an empty vector, so this check also stops the test
    // when the data is missing.
    ASSERT_EQ(image.size(), 178u);
    // The exchange area is optional: with a null pointer the devices and parameters still load.
    ASSERT_TRUE(SCN_LoadConfiguration(image.data(), static_cast<uint32_t>(image.size()), nullptr));
    EXPECT_EQ(SCN_ImageCounts().wDevices, 2);
    const ScnDevice* first = SCN_Device(10);
    ASSERT_TRUE(first->wConfigured);
    EXPECT_EQ(first->lpStd->dwIpAddress, 0x7F0D0701u);
    EXPECT_EQ(first->lpCcoEM->wVendorId, 4660);
    EXPECT_EQ(first->lpCcoEM->dwRpiOT, 500000u);
    EXPECT_EQ(first->lpCcoEM->byPathSizeWords, 2);
    // The second device has a one-word path and the first a two-word path, so a size carried over
    // from one record to the next would show.
    EXPECT_EQ(SCN_Device(11)->lpCcoEM->byPathSizeWords, 1);
    // The tick size is 2^5 = 32 ms, and 5000 / 32 = 156.25 is cut to 156.
    EXPECT_EQ(CM_EmTicks().timePerTick, 5); // 5000 ms: 156 ticks of 32 ms
    EXPECT_EQ(CM_EmTicks().timeOutTicks, 156);
    EXPECT_EQ(CM_IoTicks().timePerTick, 6);
    EXPECT_EQ(EM_GeneralTimeoutUs(), 10000000u); // 9001 ms, in whole seconds rounded up
    EXPECT_EQ(SCN_ImageParameters().dwDefaultExplicitRpi, 500000u);
}

TEST_F(CipLinkScannerImage, OtherVersionIsRefusedBeforeAnythingLoads)
{
    std::vector<uint8_t> image = SmallImage();
    korvo::wire::StoreU16Le(image.data(), 0x301);
    EXPECT_FALSE(SCN_LoadConfiguration(image.data(), static_cast<uint32_t>(image.size()), nullptr));
    EXPECT_FALSE(SCN_Device(10)->wConfigured);
    // 234 was in force before the call. The image carries 100, so finding that here would mean
    // parameters were taken over before the version was checked.
    EXPECT_EQ(CM_EmTicks().timeOutTicks, 234);
}

// Tries each length from 0 to one byte short of the whole. The buffer itself stays complete and
// only the stated size shrinks, so a loader that ignored the size would succeed and fail the test.
TEST_F(CipLinkScannerImage, EveryCutImageIsRefused)
{
    const std::vector<uint8_t> image = SmallImage();
    for (uint32_t size = 0; size < image.size(); ++size) {
        EXPECT_FALSE(SCN_LoadConfiguration(image.data(), size, nullptr)) << size;
        // A cut behind the first device may leave that device loaded, so each round is cleared
        // before the next one.
        SCN_CleanConfiguration();
    }
}

TEST_F(CipLinkScannerImage, OffsetsOutsideTheImageAreRefused)
{
    // The header's offset to the configuration section, then that section's offsets to the
    // parameters and the devices.
    for (uint32_t field : {24u, kConfiguration + 10, kConfiguration + 14}) {
        std::vector<uint8_t> image = SmallImage();
        // Chosen so near the top of 32 bits that adding a section size wraps: 0xFFFFFFF0 + 26
        // becomes 10, which would look like a place inside the image. The bounds check must hold
        // against that.
        korvo::wire::StoreU32Le(image.data() + field, 0xFFFFFFF0u);
        EXPECT_FALSE(SCN_LoadConfiguration(image.data(), static_cast<uint32_t>(image.size()), nullptr))
            << field;
    }
}

TEST_F(CipLinkScannerImage, RecordsTheStackCannotCarryAreRefused)
{
    struct Change
    {
        uint32_t offset;
        uint32_t value;
        // True writes 32 bits big-endian, as the device address needs; false writes 16 bits
        // little-endian.
        bool big;
    };
    // Each entry changes one field of an otherwise valid image. The offsets count from the image's
    // start, and the device entries hit the first device record.
    for (const Change& change : {Change{kDevices + 2, 0, true},            // device IP 0
                                 Change{kDevices + 36, 9, false},          // path longer than the record
                                 Change{kConfiguration + 6, 1, false},     // an assembly without its object
                                 Change{kParameters + 18, 5001, false}}) { // input limit
        std::vector<uint8_t> image = SmallImage();
        if (change.big)
            korvo::wire::StoreU32Be(image.data() + change.offset, change.value);
        else
            korvo::wire::StoreU16Le(image.data() + change.offset, static_cast<uint16_t>(change.value));
        EXPECT_FALSE(SCN_LoadConfiguration(image.data(), static_cast<uint32_t>(image.size()), nullptr))
            << change.offset;
        SCN_CleanConfiguration();
    }
}

// The small image with assembly records behind its devices.
std::vector<uint8_t> ImageWithAssemblies(const std::vector<AdtAssemblyRecord>& records)
{
    std::vector<uint8_t> image = SmallImage();
    // Taken before anything is appended, so it is the place where the first assembly record will
    // start.
    const uint32_t offset = static_cast<uint32_t>(image.size());
    // The count and the offset go into the configuration section; the two must agree with what is
    // appended below.
    korvo::wire::StoreU16Le(image.data() + kConfiguration + 6, static_cast<uint16_t>(records.size()));
    korvo::wire::StoreU32Le(image.data() + kConfiguration + 22, offset);
    // Seven 16-bit values, low byte first, make 14 bytes a record. The order of this list is the
    // order in the image. Appending may move the vector's memory, so no pointer into it is kept
    // across the loop.
    for (const AdtAssemblyRecord& record : records)
        for (uint16_t value : {record.wInstance, record.wRoleType, record.wKind, record.wDataSize,
                               record.wPairing, record.wLocalSlave, record.wOffset}) {
            image.push_back(static_cast<uint8_t>(value));
            image.push_back(static_cast<uint8_t>(value >> 8));
        }
    return image;
}

TEST_F(CipLinkScannerImage, AssemblyRecordsBecomeTheAdapterAssemblies)
{
    // The stack state, object manager and adapter are brought up before the load, since it creates
    // assemblies in them. The end of the test undoes these steps in reverse order.
    AS_SetStackStateValue(MODULE_READY);
    ASSERT_TRUE(OM_Init());
    ASSERT_TRUE(ADT_Init());
    // The three records share local slave 3, one for each role, so they end up as the parts of a
    // single slave.
    const std::vector<uint8_t> image =
        ImageWithAssemblies({{100, kAsmRoleInput, 0, 8, 1, 3, 0},
                             {150, kAsmRoleOutput, 0, 6, 1, 3, 0},
                             {151, kAsmRoleConfiguration, 0xFFFF, 4, 1, 3, 0}});
    ASSERT_TRUE(SCN_LoadConfiguration(image.data(), static_cast<uint32_t>(image.size()), nullptr));
    EXPECT_EQ(SCN_ImageCounts().wAssemblies, 3);
    EXPECT_EQ(ADT_AssemblyCount(), 3);
    ASSERT_NE(ASS_GetAssembly(100), nullptr);
    EXPECT_EQ(ASS_GetAssembly(100)->wDataSize, 8);
    EXPECT_EQ(ASS_GetAssembly(100)->wLocalSlave, 3);
    ASSERT_NE(ADT_GetLocalSlave(3), nullptr);
    // The slave refers to its configuration assembly by instance number, here the third record's
    // 151.
    EXPECT_EQ(ADT_GetLocalSlave(3)->wConfiguration, 151);
    SCN_CleanConfiguration();
    // Cleaning has to remove the assemblies in both places, the adapter's list and the assembly
    // object.
    EXPECT_EQ(ADT_AssemblyCount(), 0);
    EXPECT_EQ(ASS_GetAssembly(100), nullptr);

    // A record the adapter cannot take, and records past the image's end.
    const std::vector<uint8_t> badRole = ImageWithAssemblies({{100, 0x44, 0, 8, 1, 3, 0}});
    EXPECT_FALSE(SCN_LoadConfiguration(badRole.data(), static_cast<uint32_t>(badRole.size()), nullptr));
    std::vector<uint8_t> cut = ImageWithAssemblies({{100, kAsmRoleInput, 0, 8, 1, 3, 0}});
    // One byte less leaves 13 of the record's 14 bytes, while the count still says one record.
    cut.pop_back();
    EXPECT_FALSE(SCN_LoadConfiguration(cut.data(), static_cast<uint32_t>(cut.size()), nullptr));
    SCN_CleanConfiguration();
    ADT_Exit();
    OM_Exit();
    AS_SetStackStateValue(MODULE_NONEXISTENT);
}

} // namespace
} // namespace ciplink::test
