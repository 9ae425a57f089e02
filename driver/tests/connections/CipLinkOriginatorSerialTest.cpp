// The originator serial number: one per installation, stable across
// starts.

#include "../../connections/OriginatorSerial.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// Each process writes the value under a temporary name of its own: the file
// another process is writing under the old shared name "<path>.tmp" is neither
// taken over nor renamed away.
TEST(CipLinkOriginatorSerial, AnotherWritersTemporaryFileIsLeftToIt)
{
    korvo::test::ScopedTempDir folder;
    const std::string path = (folder / "ciplink-originator-serial").string();
    korvo::test::writeFileText(path + ".tmp", "half of another's");
    const uint32_t made = ciplink::OriginatorSerialFrom("", path);
    EXPECT_EQ(ciplink::OriginatorSerialFrom("", path), made);
    ASSERT_TRUE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(korvo::test::readFileText(path + ".tmp"), "half of another's");
}

// A store that cannot be made leaves nothing beside the file's place.
TEST(CipLinkOriginatorSerial, AFailedStoreLeavesNoTemporaryFile)
{
    korvo::test::ScopedTempDir folder;
    const std::string path = (folder / "ciplink-originator-serial").string();
    std::filesystem::create_directories(std::filesystem::path(path) / "in the way");
    EXPECT_NE(ciplink::OriginatorSerialFrom("", path), 0u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ciplink-originator-serial"});
}

TEST(CipLinkOriginatorSerial, StableWithinTheProcess)
{
    EXPECT_EQ(ciplink::OriginatorSerialNumber(), ciplink::OriginatorSerialNumber());
    EXPECT_NE(ciplink::OriginatorSerialNumber(), 0xFFFFFFFFu);
}

} // namespace
