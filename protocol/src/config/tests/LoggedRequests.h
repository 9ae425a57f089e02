#pragma once
// The unconnected requests that the Python test device logged (its --log
// file), as the tests that pin requests byte for byte read them.

#include <QtGlobal>

#include <filesystem>
#include <string>
#include <vector>

namespace korvo::test {

using Bytes = std::vector<quint8>;

// Pairs of hexadecimal digits, blanks skipped.
Bytes fromHex(const std::string& text);
// The Message Router request of a logged SendRRData packet (the data of its
// Unconnected Data item); empty for any other packet.
Bytes requestOfPacket(const Bytes& packet);
// Every unconnected request the device logged, in order.
std::vector<Bytes> loggedRequests(const std::filesystem::path& log);

} // namespace korvo::test
