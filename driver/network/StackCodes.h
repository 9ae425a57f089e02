#pragma once
// The stack's states, state events and commands: the vocabulary that the
// layers below the stack use when they ask it for something through the
// layer table.

#include <cstdint>

enum StackState : uint16_t {
    MODULE_NONEXISTENT = 0,
    MODULE_READY = 1,
    MODULE_STATE_STANDBY = 2,
    MODULE_STATE_IO_RUNNING = 3,
};

// Masks of the state test: one bit per accepted state.
constexpr uint16_t kStateMaskNonexistent = 2;
constexpr uint16_t kStateMaskReady = 4;
constexpr uint16_t kStateMaskStandby = 8;
constexpr uint16_t kStateMaskRunning = 16;
// Explicit requests and detection: standby or running.
constexpr uint16_t kStateMaskOnline = kStateMaskStandby | kStateMaskRunning;

// Events of AS_SetStackState.
enum StackEvent : uint16_t {
    kEventNonexistent = 0,
    kEventReady = 1,
    kEventSocketsOpen = 2,
    kEventStackConfigured = 4,
    kEventStartScanner = 8,
    kEventStopScanner = 16,
};

// Commands of the "Stack" queue.
enum StackCommand : uint32_t {
    kCmdNetMail = 1,
    kCmdGoOnline = 2,
    kCmdOnlineReport = 3,
    kCmdGoOffline = 4,
    kCmdOfflineReport = 5,
    kCmdStartScanner = 6,
    kCmdStopScanner = 7,
    kCmdIoRun = 8,
    kCmdIoIdle = 9,
    kCmdSetDevice = 10,
    kCmdRemoveDevice = 11,
    kCmdExplicitRequest = 12,
    kCmdUserReply = 13,
    kCmdAdapterSummary = 14,
    // Ends what a device's links have pending (its device number, u16).
    kCmdAbortDevice = 15,
};

// Events of "msgQEipApp".
enum AppEvent : uint32_t {
    EVT_EIP_APP_OBJ_REQUEST = 1,
    EVT_EIP_APP_SEND_EM = 2,
    EVT_EIP_APP_RCV_RES_EM_EVENT = 3,
    EVT_EIP_TASK_FINALYZE = 4,
    EVT_EIP_APP_REMOVE_DEVICE = 5,
    // Aborts the device a pending request waits on (its API transaction, u16).
    EVT_EIP_APP_ABORT_DEVICE = 6,
};
