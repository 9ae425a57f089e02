// Interface records from the adapter list.

#include "CipLink.h"
#include "CipLinkInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ciplink::InterfaceAddress;

TEST(CipLinkInterfaces, RecordsHoldNetworkOrderAndTheName)
{
    // The second name has 200 characters, more than szDescription holds, so its record must come
    // back with the name cut to 131 characters and still terminated.
    const std::vector<InterfaceAddress> addresses{{"eth0", 0xC0A80A01, 0xFFFFFF00},
                                                  {std::string(200, 'x'), 0x0A000002, 0xFF000000}};
    CipLinkInterface records[4];
    // The 0xEE fill leaves no zero bytes behind, so a terminator found later was written by the
    // call.
    std::memset(records, 0xEE, sizeof records);
    uint16_t count = 4;
    uint32_t status = 99;
    ASSERT_EQ(ciplink::FillInterfaceRecords(addresses, &count, records, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    ASSERT_EQ(count, 2);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&records[0]);
    // The address 0xC0A80A01 must lie in memory as C0 A8 0A 01, most significant byte first on
    // every host, hence the comparison of raw bytes.
    const uint8_t head[8] = {0xC0, 0xA8, 0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
    EXPECT_STREQ(records[0].szDescription, "eth0");
    EXPECT_EQ(std::strlen(records[1].szDescription), 131u);
}

TEST(CipLinkInterfaces, NoRoomForEveryAddressKeepsTheCount)
{
    const std::vector<InterfaceAddress> addresses{{"a", 1, 0}, {"b", 2, 0}};
    CipLinkInterface records[1];
    uint16_t count = 1;
    uint32_t status = 0;
    EXPECT_EQ(ciplink::FillInterfaceRecords(addresses, &count, records, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    // On failure the count keeps the capacity passed in (1), and does not report the two records
    // needed.
    EXPECT_EQ(count, 1);
}

TEST(CipLinkInterfaces, TheHostsListIsRead)
{
    CipLinkInterface records[64];
    uint16_t count = 64;
    uint32_t status = 99;
    ASSERT_EQ(CipLink_GetInterfaces(&count, records, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    // A host without usable interfaces gives a count of 0 and passes too; only records actually
    // reported are checked.
    for (uint16_t i = 0; i < count; ++i) {
        EXPECT_NE(records[i].dwIpAddress, 0u);
        EXPECT_LT(std::strlen(records[i].szDescription), sizeof records[i].szDescription);
    }
}

} // namespace
