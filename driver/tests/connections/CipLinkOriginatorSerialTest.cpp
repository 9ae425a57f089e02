// The originator serial number: one per installation, stable across
// starts.

#include "../../connections/OriginatorSerial.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(CipLinkOriginatorSerial, DerivedFromTheMachineId)
{
    const uint32_t first = ciplink::OriginatorSerialFrom("4c4c4544003610448038b7c04f4e3232\n", "");
    EXPECT_EQ(first, ciplink::OriginatorSerialFrom("4c4c4544003610448038b7c04f4e3232", ""));
    EXPECT_NE(first, ciplink::OriginatorSerialFrom("4c4c4544003610448038b7c04f4e3233", ""));
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, 0xFFFFFFFFu);
}

TEST(CipLinkOriginatorSerial, WithoutMachineIdOneValueIsKept)
{
    korvo::test::ScopedTempDir folder;
    const std::string path = (folder / "korvo").string() + "/ciplink-originator-serial";
    const uint32_t made = ciplink::OriginatorSerialFrom("", path);
    EXPECT_NE(made, 0u);
    EXPECT_NE(made, 0xFFFFFFFFu);
    EXPECT_EQ(ciplink::OriginatorSerialFrom("", path), made);
    std::ofstream(path) << "0000BEEF\n";
    EXPECT_EQ(ciplink::OriginatorSerialFrom("", path), 0xBEEFu);
    std::ofstream(path) << "FFFFFFFF\n";
    EXPECT_NE(ciplink::OriginatorSerialFrom("", path), 0xFFFFFFFFu);
}

TEST(CipLinkOriginatorSerial, StableWithinTheProcess)
{
    EXPECT_EQ(ciplink::OriginatorSerialNumber(), ciplink::OriginatorSerialNumber());
    EXPECT_NE(ciplink::OriginatorSerialNumber(), 0xFFFFFFFFu);
}

} // namespace
