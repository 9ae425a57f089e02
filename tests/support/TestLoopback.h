#pragma once
// Loopback addresses and names a test process owns alone, so that test runs
// sharing a machine never meet. Each process takes one block 127.B.0.0/16 of
// 127.0.0.0/8, chosen at random and held by a socket bound in it until the
// process ends; a block another process holds is found by that bind failing
// with EADDRINUSE and another is tried. Tests write their addresses as
// 127.x.C.D and move them into the block with OwnLoopback.

#include <cstdint>
#include <string>

namespace korvo::test {

// The second octet B of the block this process holds (taken at the first call).
uint8_t LoopbackBlock();

// The host-order address 127.x.C.D moved into the block: 127.B.C.D.
uint32_t OwnLoopback(uint32_t designed);

// Dotted text of a host-order IPv4 address.
std::string Ipv4Text(uint32_t hostOrder);

// prefix, the process id and a random part: a name (of a network namespace,
// for example) no other process on the machine makes at the same time.
std::string UniqueRunName(const std::string& prefix);

} // namespace korvo::test
