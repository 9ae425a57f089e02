// The host's adapter list as the system gives it: the loopback adapter is
// always there with 127.0.0.1, and a second list is the same as the first.

#include "NetworkAdapters.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

TEST(NetworkAdapters, TheLoopbackAddressIsListedUnderItsAdapter)
{
    std::vector<korvo::platform::AdapterAddress> addresses;
    std::string error;
    ASSERT_TRUE(korvo::platform::listAdapterAddresses(addresses, &error)) << error;
    bool loopback = false;
    for (const auto& entry : addresses) {
        EXPECT_FALSE(entry.name.empty());
        if (entry.address == htonl(INADDR_LOOPBACK))
            loopback = true;
    }
    EXPECT_TRUE(loopback);
}

TEST(NetworkAdapters, AppendsInTheSameOrderEachTime)
{
    std::vector<korvo::platform::AdapterAddress> first{{1, "kept"}};
    std::vector<korvo::platform::AdapterAddress> second;
    ASSERT_TRUE(korvo::platform::listAdapterAddresses(first));
    ASSERT_TRUE(korvo::platform::listAdapterAddresses(second));
    ASSERT_EQ(first.size(), second.size() + 1);
    EXPECT_EQ(first.front().name, "kept");
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(first[i + 1].address, second[i].address);
        EXPECT_EQ(first[i + 1].name, second[i].name);
    }
}

} // namespace
