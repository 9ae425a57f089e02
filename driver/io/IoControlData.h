#pragma once
// The connection control data: one bit per connection (0..135) with which
// the application enables and disables connections through its output
// image. Mode 1: the application decides; mode 0: every connection is
// enabled whatever the bits hold.

#include <cstdint>

constexpr uint32_t kIoControlBytes = 17;
constexpr uint32_t kIoControlStatusSize = 46;

// The range of connections (first connection 0 when count is 0); mode 1
// starts every connection of it disabled, mode 0 enabled.
void IO_ControlDataConfigure(uint16_t mode, uint16_t first, uint16_t count);
void IO_ControlDataConfigured();
// The current bitmap goes back to the mode's default.
void IO_ControlDataUnconfigured();
bool IO_ControlDataIsConfigured();
// The application's control bytes (17, from its output image): in mode 1
// while configured, a change of the range's bytes becomes the requested
// bitmap.
void IO_ControlDataUpdate(const uint8_t* control17);
// Each bit where requested and current differ enables (1) or disables (0)
// its connection, and the current bit follows.
void IO_ControlDataApply();
// Mode 0: enabled. Connection 0 counts error 290 and is disabled.
// Otherwise the requested bit.
bool IO_ControlDataTest(uint16_t connection);
// The 46-byte status: u16 first connection, u16 count, u16 first byte,
// u16 byte count, u16 mode, u16 configured, current bitmap, requested
// bitmap.
void IO_ControlDataStatus(uint8_t* out46);
