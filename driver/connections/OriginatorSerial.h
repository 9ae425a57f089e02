#pragma once
// The originator serial number this installation sends in its Forward
// Opens: stable across starts and different from one installation to the
// next, so that two tools on one network never share a connection triad.

#include <cstdint>
#include <string>

namespace ciplink {

// Derived from the machine id; where there is none, a value made once and
// kept in the user's configuration folder. Never 0 or 0xFFFFFFFF.
uint32_t OriginatorSerialNumber();

// The derivation, for tests: from the text of a machine id (empty: none),
// else from the stored file (made when missing).
uint32_t OriginatorSerialFrom(const std::string& machineId, const std::string& storedFilePath);

} // namespace ciplink
