#pragma once
// The stack's state (0 to 3), the events that move it, the command handlers
// of the stack task in its offline and online modes, and the calls that
// drive the stack through its states.

#include "../network/StackCodes.h"

#include <cstdint>

uint16_t AS_GetStackState();
// Set only where the state may change: the stack task, or the caller of
// start and stop while the stack task does not run.
void AS_SetStackStateValue(uint16_t state);
void AS_SetStackState(uint16_t event);
// True when the current state's bit is in the mask.
bool AS_StateTest(uint16_t mask);
// Online steps done while going online (2 sockets open, 4 configured).
uint16_t AS_OnlineSteps();
bool AS_GoingOnline();

bool EIP_ConfigurationLoaded();
void EIP_SetConfigurationLoaded(bool loaded);
// True while the stack task's handler is in "online" mode.
bool EIP_HandlerOnline();
void EIP_SetHandlerOnline(bool online);

// Stack task: one command of the "Stack" queue (data and length as posted).
void EIP_HandleCommand(uint32_t code, void* data, uint32_t length);

// Loads the configuration: without an image every connection is cleaned
// and nothing configured; with one (imageSize bytes) what it holds. State
// 1 only. Runs under the stack lock.
bool EIP_Configure(const void* image, uint32_t imageSize, const void* ioImage);
bool EIP_Online();
bool EIP_Offline();
bool EIP_Start();
bool EIP_Stop();

// Socket task: the network side of going online and offline. Online fills
// the 8-byte network data {I/O socket, 255}; false closes what it opened.
bool EIP_CommonOnline(uint8_t* networkData);
bool EIP_CommonOffline();
// The stack's UDP sending socket while online, else -1.
int32_t EIP_SendingSocket();
