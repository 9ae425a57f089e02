#pragma once
// Helpers of the encapsulation and detection tests: hex fixtures, the
// Python EtherNet/IP test device as a child process, and packet captures.

#include "EipTestDevice.h"
#include "LoopbackCapture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct EpicDeviceRecord;

namespace ciplink::test {

// "6f00 1a00 ..." (blanks ignored) to bytes.
std::vector<uint8_t> Hex(const std::string& text);

// Dotted text of a host-order address.
std::string IpText(uint32_t ip);

// The test device, started with its arguments; stopped (and waited for)
// when the object goes.
using EipDevice = korvo::test::EipTestDevice;

// A tshark capture on lo for the filter, running while the object lives.
using Capture = korvo::test::LoopbackCapture;

// Stack mails to the network, as the stack's layers post them: the device
// entry of a remote device at ip (port 44818), and an unconnected
// Get_Attributes_All of its Identity object with the transaction in the
// first byte of the sender context. False when not posted.
bool PostSetDevice(EpicDeviceRecord& device, uint32_t ip);
bool PostIdentityRequest(EpicDeviceRecord& device, uint8_t transaction);

// Output of a command (its standard output), "" when it could not run.
std::string RunCommand(const std::string& command);

} // namespace ciplink::test
