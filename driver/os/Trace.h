#pragma once
// The stack's trace: three formatting calls, one per level, whose text goes
// as a datagram to a trace listener on UDP port 9988. A 32-bit flag word
// decides what is produced; it starts at 0, so by default nothing is
// formatted or sent.

#include <cstdint>

constexpr uint32_t kTraceEnabled = 0x10000;
constexpr uint32_t kTraceLevelError = 0x1;
constexpr uint32_t kTraceLevelDetail = 0x2;
constexpr uint32_t kTraceLevelInfo = 0x4;
// A kind whose low four bits are 8 goes to the standard output instead.
constexpr uint32_t kTraceKindConsole = 0x8;

constexpr uint16_t kTraceListenerPort = 9988;
// Text room of one message, its terminating zero included.
constexpr uint32_t kTraceMessageSize = 512;
constexpr uint32_t kTraceDumpLineSize = 256;

uint32_t TRACE_GetFlags();
void TRACE_SetFlags(uint32_t flags);
// True when the flag word enables tracing and the given level.
bool TRACE_Enabled(uint32_t level);

// Where datagrams go: IPv4 address in host order (0 unless set, and nothing
// is sent to 0) and port (9988 unless set).
void TRACE_SetListener(uint32_t ipAddress, uint16_t port);

// Opens the channel: a UDP socket with address reuse, bound to the given
// address (empty or "255.255.255.255" meaning any) on a port the system
// picks. False when it cannot be opened.
bool TRACE_Open(const char* bindAddress);
void TRACE_Close();

// Each produces nothing unless the flag word enables its level; callers
// test TRACE_Enabled first where building the arguments costs something.
void TRACE_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TRACE_Detail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TRACE_Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Bytes as " %02X" on one detail line, ended by "..." when they do not fit.
void TRACE_Dump(const uint8_t* bytes, uint32_t count);

// Sends one text of a kind (0x10000 plus the level): console kinds print,
// the others go to the listener with the next sequence number.
void TRACE_Output(uint32_t kind, const char* text);

// Writes the dotted form of a host-order IPv4 address (at least 16 bytes).
void TRACE_IpText(uint32_t ipAddress, char* text, uint32_t size);
