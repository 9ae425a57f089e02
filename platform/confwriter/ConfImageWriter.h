#pragma once
// Writes the module's binary configuration from the model, little-endian:
//
//   general header, 32 bytes: u16 file version 0x300, u16 EtherNet/IP
//     version, u16 product type; @8 u32 CRC-32 of bytes 32 to the end; @12
//     u32 file size; @24 u32 offset of the EtherNet/IP header (32).
//   EtherNet/IP header, 32 bytes: @2, @4, @6 u16 numbers of devices,
//     connections and assemblies; @10, @14, @18, @22 u32 offsets of the
//     parameters, the devices, the connections and the assemblies.
//   parameters, 22 bytes; one 46-byte record per device; one record of
//   varying size per connection; one 16-byte record per assembly.
//
// The records' fields are laid out in ConfImageWriter.cpp. Input and output
// data take their places in the module's two images in document order
// (assemblies first, then each device's connections), each device and
// connection raised to the alignment; a rack-optimised module's connection
// takes no room of its own.

#include "ConfModel.h"

#include <string>
#include <vector>

namespace confwriter {

inline constexpr uint16_t kConfFileVersion = 0x300;
inline constexpr uint32_t kConfGeneralHeaderSize = 32;
inline constexpr uint32_t kConfEipHeaderSize = 32;
inline constexpr uint32_t kConfParameterSize = 22;
inline constexpr uint32_t kConfDeviceRecordSize = 46;
inline constexpr uint32_t kConfConnectionFixedSize = 30;
inline constexpr uint32_t kConfImplementationSize = 18;
inline constexpr uint32_t kConfConnectionTrailerSize = 88;
inline constexpr uint32_t kConfAssemblyRecordSize = 16;
// The most input or output data the module exchanges.
inline constexpr uint32_t kConfMaxImageSize = 5000;

// The open time-out as the Connection Manager carries it: a tick of 2^tick
// ms and a number of ticks. False for a time-out beyond 255 ticks of 2^16 ms.
bool SplitOpenTimeout(uint32_t milliseconds, uint8_t& tick, uint8_t& ticks);

// The image, or false with the errors of what does not fit.
bool WriteConfImage(const ConfDocument& document, std::vector<uint8_t>& image,
                    std::vector<std::string>& errors);

} // namespace confwriter
