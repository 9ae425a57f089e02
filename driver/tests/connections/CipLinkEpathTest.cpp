// Padded EPATH decoding: logical, port, key, network and data segments,
// and every way a path can be too short or repeat what may come once.

#include "../network/EpicTestSupport.h"

#include "../../connections/TsPath.h"

#include <gtest/gtest.h>

namespace ciplink::test {
namespace {

// Feeds paths written as hex text to TS_DecodePaddedPath and checks the fields, flags and status
// that come back. Decode turns the text into bytes and keeps them beside the result, because the
// info holds pointers into the path for its data and safety segments. Good paths are checked field
// by field, and bad ones run from a table that pairs each with its expected status.
struct Decoded
{
    std::vector<uint8_t> path; // the decoded pointers point into it
    int result;
    TS_PathInfo info;
    CipStatusPair status;
};

Decoded Decode(const std::string& hex)
{
    Decoded decoded{};
    decoded.path = Hex(hex);
    // The length is passed in 16-bit words, so an odd last byte is not counted: the five bytes of
    // "2006 2500 34" go in as two words, and the 16-bit instance finds no value. Returning the
    // struct keeps the vector's buffer, so pointers into it stay good.
    decoded.result = TS_DecodePaddedPath(&decoded.info, static_cast<uint16_t>(decoded.path.size() / 2),
                                         decoded.path.data(), &decoded.status);
    return decoded;
}

TEST(CipLinkEpath, ClassAndInstance)
{
    const Decoded d = Decode("2006 2401");
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info.wClass, 6);
    EXPECT_EQ(d.info.dwInstance, 1u);
    EXPECT_EQ(d.info.wLogicalFlags, 3);
    EXPECT_EQ(d.info.wSegmentFlags, kTsSegmentLogical);
    // The size is reported in bytes, although the decoder was given 2 words.
    EXPECT_EQ(d.info.wPathSize, 4);
    // 0xFFFF marks a connection point that the path does not name.
    EXPECT_EQ(d.info.wConnectionPoint1, 0xFFFF);
}

TEST(CipLinkEpath, WideSegmentsAndLists)
{
    // The 16-bit and 32-bit forms have a pad byte after the segment type and then the value low
    // byte first: 2100 0003 is class 0x0300. With two instances the last one stands in dwInstance,
    // and the list keeps the first as well.
    const Decoded d = Decode("2100 0003 2500 3412 2600 78563412 3100 0401 2802 2c05 2d00 0201");
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info.wClass, 0x300);
    EXPECT_EQ(d.info.dwInstance, 0x12345678u);
    EXPECT_EQ(d.info.wInstanceCount, 2);
    EXPECT_EQ(d.info.adwInstanceList[0], 0x1234u);
    EXPECT_EQ(d.info.wAttribute, 0x104);
    EXPECT_EQ(d.info.wConnectionPointCount, 2);
    EXPECT_EQ(d.info.wConnectionPoint1, 5);
    EXPECT_EQ(d.info.wConnectionPoint2, 0x102);
}

TEST(CipLinkEpath, ElectronicKey)
{
    const Decoded d = Decode("3404 0100 0c00 0500 8302 2002 2401");
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info.wKeyVendorId, 1);
    EXPECT_EQ(d.info.wKeyDeviceType, 12);
    EXPECT_EQ(d.info.wKeyProductCode, 5);
    // The byte 0x83 carries two fields: the top bit is the compatibility flag and the rest, 3, the
    // major revision.
    EXPECT_EQ(d.info.byKeyMajorRevision, 3);
    EXPECT_EQ(d.info.wKeyCompatibility, 1);
    EXPECT_EQ(d.info.byKeyMinorRevision, 2);
    EXPECT_EQ(d.info.wLogicalFlags, kTsLogicalKey | kTsLogicalClass | kTsLogicalInstance);
}

TEST(CipLinkEpath, PortNetworkAndDataSegments)
{
    // The port segment's link address is five bytes long, so a zero pad byte follows it to bring
    // the next segment back to an even offset.
    const Decoded d = Decode("1205 3132372e30 00 4314 5001 aabb 8001 ccdd 2002 2401");
    ASSERT_EQ(d.result, 1) << d.status.wGeneralStatus;
    EXPECT_EQ(d.info.wSegmentFlags,
              kTsSegmentLogical | kTsSegmentPort | kTsSegmentInhibitTime | kTsSegmentSafety);
    EXPECT_EQ(d.info.wProductionInhibitMs, 0x14);
    EXPECT_EQ(d.info.wSafetySegmentWords, 1);
    EXPECT_EQ(d.info.lpSafetySegment[0], 0xAA);
    EXPECT_EQ(d.info.wDataSegmentWords, 1);
    EXPECT_EQ(d.info.lpDataSegment[1], 0xDD);
    EXPECT_EQ(d.info.wClass, 2);
}

TEST(CipLinkEpath, FirstPortSegmentOnlyAndStopAtUnknown)
{
    // An unknown segment ends decoding without an error: the class before it is kept, and the
    // instance after it is never read.
    const Decoded unknownLogical = Decode("2002 3800 2401");
    EXPECT_EQ(unknownLogical.result, 1) << "decoding stops at an unknown logical type";
    EXPECT_EQ(unknownLogical.info.wLogicalFlags, kTsLogicalClass);
    const Decoded unknownSegment = Decode("2002 e000 2401");
    EXPECT_EQ(unknownSegment.result, 1);
    EXPECT_EQ(unknownSegment.info.wLogicalFlags, kTsLogicalClass);
    EXPECT_EQ(Decode("").result, 1);
}

struct Bad
{
    const char* what;
    const char* path;
    uint16_t general;
    uint16_t extended;
};

// Each refusal gives general status 4 except the key of another format, which gives 1 with an
// extended status. The last three declare more than they hold: 8003 announces three words and one
// follows.
const Bad kBadPaths[] = {
    {"two port segments", "0101 0102", 4, 0},
    {"ends inside a 16-bit instance", "2006 2500 34", 4, 0},
    {"third connection point", "2c01 2c02 2c03 2404", 4, 0},
    {"second attribute", "3001 3002", 4, 0},
    {"second member", "2801 2802", 4, 0},
    {"second key", "3404 0100 0c00 0500 8302 3404 0100 0c00 0500 8302", 4, 0},
    {"key of another format", "3405 0100 0c00 0500 8302", 1, 0x0315},
    {"key cut short", "3404 0100 0c00", 4, 0},
    {"32-bit class", "2200 01000000", 4, 0},
    {"extended logical 0x32", "3200 0100", 4, 0},
    {"port address past the end", "1109 0102", 4, 0},
    {"data segment past the end", "8003 aabb", 4, 0},
    {"safety segment past the end", "5002 aabb", 4, 0},
};

TEST(CipLinkEpath, RefusesPathsThatDoNotHold)
{
    for (const Bad& bad : kBadPaths) {
        const Decoded d = Decode(bad.path);
        EXPECT_EQ(d.result, 0) << bad.what;
        EXPECT_EQ(d.status.wGeneralStatus, bad.general) << bad.what;
        EXPECT_EQ(d.status.wAdditionalStatus, bad.extended) << bad.what;
    }
}

TEST(CipLinkEpath, RepeatedClassIsFlagged)
{
    // Of the four classes the last, 4, ends up in wClass, while the third stays in the list's
    // third place.
    const Decoded d = Decode("2001 2002 2003 2004 2401");
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info.dwClassRepeated, 1u);
    EXPECT_EQ(d.info.wClassCount, 3);
    EXPECT_EQ(d.info.awClassList[2], 3);
    EXPECT_EQ(d.info.wClass, 4);
}

} // namespace
} // namespace ciplink::test
