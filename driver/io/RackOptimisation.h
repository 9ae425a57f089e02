#pragma once
// Rack optimisation: a head connection carries the data of several
// modules of a remote rack, each of which has a connection of its own.
// While the scanner runs, one head per 100 ms pass is asked whether it is
// in error; a module the head reports in error has its own connection
// disabled and, after a wait, enabled again. Also the enabling and
// disabling of connections by number and the status report of heads and
// modules.

#include <cstdint>

constexpr uint16_t kRosConnectionCount = 128;
constexpr uint32_t kRosReportSize = 2 * kRosConnectionCount + 2;

enum RosType : uint8_t {
    kRosNone = 0,
    kRosHead = 1,
    kRosModule = 2, // behind a type 1 head
    kRosHeadOther = 3,
    kRosModuleOther = 4, // behind a type 3 head
};

enum RosModuleState : uint8_t {
    kModuleCheckStatus = 0,
    kModuleWaitCheck = 1,
    kModuleDisable = 2,
    kModuleWaitReopen = 3,
    kModuleEnable = 4,
};

// Tables for 128 connections (EIP_Init) and their release.
bool ROS_Init();
void ROS_Exit();
// Heads and modules registered so far are forgotten.
void ROS_Clear();

// Types 1 and 3: a head numbered `first` (RPI in microseconds); types 2 and
// 4: connection `second` as a module of head `first` at `slot`; type 0:
// nothing. False when refused (counted).
bool ROS_Add(uint16_t first, uint16_t second, uint8_t type, uint16_t slot, uint32_t rpiUs);
void ROS_Configured();
void ROS_Unconfigured();
// Slow timer 1: one head checked (it re-arms itself).
void ROS_Check();
void ROS_EnableHead(uint16_t head);
void ROS_DisableHead(uint16_t head);

// Stack state 3 only. False when refused.
bool EIP_EnableConnectionFromCnxnId(uint16_t connection);
bool EIP_DisableConnectionFromCnxnId(uint16_t connection);

// u16 128, then per connection 1..128 its type and flags (bit 7 head
// enabled / module connected, bit 6 in error, bit 5 module enabled);
// false when `size` is below 258. `size` becomes 258.
bool ROS_GetStatus(uint8_t* out, uint32_t* size);

// For tests and diagnostics: a module's state and wait (false when the
// number is no module).
bool ROS_ModuleState(uint16_t module, uint8_t* state, uint32_t* waitMs);
uint32_t ROS_HeadReopenWait(uint16_t head);
uint16_t ROS_CurrentHead();
