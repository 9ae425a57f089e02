// Trace formatting and the datagram channel.

#include "Trace.h"

#include "wire/ByteOrder.h"
#include "ErrorCounters.h"
#include "OsNetwork.h"
#include "UdpSocket.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Formats trace text on the caller's thread and puts it out as a UDP datagram or a console line.
// The formatting calls and the byte dump test the flag word, build their text on the stack and
// pass it to TRACE_Output, which does not test the flags again. Socket, listener and sequence
// number share one lock; the flag word is atomic and needs none. A datagram leaves only when a
// listener is set and the channel is open.
constexpr uint32_t kDatagramHeaderSize = 8;
// A dump line keeps room for "..." and the terminating zero.
constexpr uint32_t kDumpTextLimit = 252;

std::atomic<uint32_t> gdwTraceFlags{0};

struct TraceChannel
{
    std::mutex lock;
    ciplink::UdpSocket socket;
    uint32_t sequence = 0;
    uint32_t listenerIp = 0;
    uint16_t listenerPort = kTraceListenerPort;
};

// Built on first use, which the language makes thread-safe, so no call depends on the order in
// which statics are constructed.
TraceChannel& Channel()
{
    static TraceChannel channel;
    return channel;
}

void FormatAndOutput(uint32_t level, const char* format, va_list arguments)
{
    char text[kTraceMessageSize];
    // Longer text is cut to 511 characters and the zero, so the datagram is at most 8 + 512 = 520
    // bytes and passes the size check in TRACE_Output.
    std::vsnprintf(text, sizeof text, format, arguments);
    TRACE_Output(kTraceEnabled | level, text);
}

} // namespace

uint32_t TRACE_GetFlags()
{
    return gdwTraceFlags.load();
}

void TRACE_SetFlags(uint32_t flags)
{
    gdwTraceFlags.store(flags);
}

bool TRACE_Enabled(uint32_t level)
{
    // Relaxed order is enough, as the word guards no other data. 0x10002 enables detail alone; 0x2
    // without the enable bit enables nothing.
    const uint32_t flags = gdwTraceFlags.load(std::memory_order_relaxed);
    return (flags & kTraceEnabled) != 0 && (flags & level) != 0;
}

void TRACE_SetListener(uint32_t ipAddress, uint16_t port)
{
    TraceChannel& channel = Channel();
    std::lock_guard<std::mutex> guard(channel.lock);
    channel.listenerIp = ipAddress;
    channel.listenerPort = port;
}

bool TRACE_Open(const char* bindAddress)
{
    TraceChannel& channel = Channel();
    std::lock_guard<std::mutex> guard(channel.lock);
    // Closed before the address is parsed, so text that does not parse leaves the channel closed.
    channel.socket.Close();
    uint32_t address = 0;
    if (bindAddress != nullptr && bindAddress[0] != '\0' &&
        std::strcmp(bindAddress, "255.255.255.255") != 0 && !ciplink::ParseIpv4(bindAddress, address))
        return false;
    return channel.socket.Open(address, 0, /*reuseAddress=*/true, /*broadcast=*/false);
}

void TRACE_Close()
{
    TraceChannel& channel = Channel();
    std::lock_guard<std::mutex> guard(channel.lock);
    channel.socket.Close();
}

void TRACE_Error(const char* format, ...)
{
    if (!TRACE_Enabled(kTraceLevelError))
        return;
    va_list arguments;
    va_start(arguments, format);
    FormatAndOutput(kTraceLevelError, format, arguments);
    va_end(arguments);
}

void TRACE_Detail(const char* format, ...)
{
    if (!TRACE_Enabled(kTraceLevelDetail))
        return;
    va_list arguments;
    va_start(arguments, format);
    FormatAndOutput(kTraceLevelDetail, format, arguments);
    va_end(arguments);
}

void TRACE_Info(const char* format, ...)
{
    if (!TRACE_Enabled(kTraceLevelInfo))
        return;
    va_list arguments;
    va_start(arguments, format);
    FormatAndOutput(kTraceLevelInfo, format, arguments);
    va_end(arguments);
}

void TRACE_Dump(const uint8_t* bytes, uint32_t count)
{
    if (bytes == nullptr || !TRACE_Enabled(kTraceLevelDetail))
        return;
    char line[kTraceDumpLineSize];
    uint32_t used = 0;
    line[0] = '\0';
    for (uint32_t i = 0; i < count; ++i) {
        // Each byte takes three characters: 84 bytes fill 252, and an 85th puts "..." and its zero
        // into the last four of the 256 places.
        if (used + 3 > kDumpTextLimit) {
            std::memcpy(line + used, "...", 4);
            used += 3;
            break;
        }
        std::snprintf(line + used, sizeof line - used, " %02X", bytes[i]);
        used += 3;
    }
    TRACE_Output(kTraceEnabled | kTraceLevelDetail, line);
}

void TRACE_Output(uint32_t kind, const char* text)
{
    if (text == nullptr)
        return;
    if ((kind & 0xF) == kTraceKindConsole) {
        std::printf("%s\n", text);
        std::fflush(stdout);
        return;
    }
    TraceChannel& channel = Channel();
    std::lock_guard<std::mutex> guard(channel.lock);
    const size_t textLength = std::strlen(text);
    uint8_t datagram[kDatagramHeaderSize + kTraceMessageSize];
    const size_t length = kDatagramHeaderSize + textLength + 1;
    // Text passed in directly may exceed 511 characters; it is dropped whole and uses no sequence
    // number.
    if (length > sizeof datagram)
        return;
    // Counted before the listener check, so messages that could not be sent show as a gap in the
    // numbers received later.
    ++channel.sequence;
    korvo::wire::StoreU32Le(datagram, channel.sequence);
    korvo::wire::StoreU32Le(datagram + 4, kind);
    std::memcpy(datagram + kDatagramHeaderSize, text, textLength + 1);
    // Like the platform the trace was made for, there is no sending to the
    // unset address 0.
    if (channel.listenerIp == 0 || !channel.socket.IsOpen()) {
        AS_CountError(kErrorTraceSend);
        return;
    }
    const long sent = channel.socket.SendTo(datagram, length, channel.listenerIp, channel.listenerPort);
    if (sent < 0)
        AS_CountError(kErrorTraceSend);
    else if (static_cast<size_t>(sent) != length)
        AS_CountError(kErrorTraceShortSend);
}

void TRACE_IpText(uint32_t ipAddress, char* text, uint32_t size)
{
    if (text == nullptr || size == 0)
        return;
    std::snprintf(text, size, "%u.%u.%u.%u", (ipAddress >> 24) & 0xFF, (ipAddress >> 16) & 0xFF,
                  (ipAddress >> 8) & 0xFF, ipAddress & 0xFF);
}
