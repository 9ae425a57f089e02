#pragma once
// The originator serial number this installation sends in its Forward
// Opens: stable across starts and different from one installation to the
// next, so that two tools on one network never share a connection triad.

#include <cstdint>
#include <functional>
#include <string>

namespace ciplink {

// Derived from the machine id; where there is none, a value made once and
// kept in the user's configuration folder. Never 0 or 0xFFFFFFFF.
uint32_t OriginatorSerialNumber();

// The derivation, for tests: from the text of a machine id (empty: none),
// else from the stored file (made when missing).
uint32_t OriginatorSerialFrom(const std::string& machineId, const std::string& storedFilePath);

// Connection serial numbers of the originator's connections. Each follows
// the last one any process of this user handed out, so that a device still
// holding a connection that an earlier process left open never sees that
// triad again (it would refuse the new connection as a duplicate).
//
// The last one is kept, under a lock, in a file beside the stored
// originator serial; where there is no such folder, in this process only,
// starting from its process ID and the clock.
std::string DefaultConnectionSerialFile();
// Where the last serial is kept from now on ("" in this process only); the
// in-process position starts again.
void SetConnectionSerialFile(const std::string& path);
// The first number of [first, last] after the last one handed out, round
// robin, for which isFree holds; recorded as the last. 0 when none is free.
uint16_t NextConnectionSerial(uint16_t first, uint16_t last, const std::function<bool(uint16_t)>& isFree);

} // namespace ciplink
