#include "TestLoopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::test {
namespace {

// The socket that holds a block sits on its last usable address, on a port
// above the system's ephemeral range that no test uses.
constexpr uint32_t kHolderHost = 0x0000FFFE; // 127.B.255.254
constexpr uint16_t kHolderPort = 61818;
// Blocks 0 (127.0.0.1 and the resolver's addresses) and 255 (the loopback
// broadcast) are left to others.
constexpr int kFirstBlock = 1;
constexpr int kLastBlock = 254;
constexpr int kAttempts = 200;

uint32_t BlockAddress(int block, uint32_t host)
{
    return 0x7F000000u | (static_cast<uint32_t>(block) << 16) | host;
}

// Binds the holder in the block; its descriptor, or -1 with errno set.
int HoldBlock(int block)
{
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kHolderPort);
    address.sin_addr.s_addr = htonl(BlockAddress(block, kHolderHost));
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return handle;
    const int error = errno;
    close(handle);
    errno = error;
    return -1;
}

uint8_t TakeBlock()
{
    std::random_device seed;
    std::mt19937 random(seed() ^ static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<int> pick(kFirstBlock, kLastBlock);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int block = pick(random);
        // The holder stays open until the process ends: it is the claim.
        if (HoldBlock(block) >= 0)
            return static_cast<uint8_t>(block);
        if (errno != EADDRINUSE)
            break;
    }
    std::fprintf(stderr, "no loopback block 127.B.0.0/16 could be claimed for this test process\n");
    std::abort();
}

} // namespace

uint8_t LoopbackBlock()
{
    static const uint8_t block = TakeBlock();
    return block;
}

uint32_t OwnLoopback(uint32_t designed)
{
    return (designed & 0xFF00FFFFu) | (static_cast<uint32_t>(LoopbackBlock()) << 16);
}

std::string Ipv4Text(uint32_t hostOrder)
{
    return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 0xFF) + "." +
           std::to_string((hostOrder >> 8) & 0xFF) + "." + std::to_string(hostOrder & 0xFF);
}

std::string UniqueRunName(const std::string& prefix)
{
    std::random_device seed;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(seed()));
    return prefix + std::to_string(getpid()) + "-" + suffix;
}

} // namespace korvo::test
