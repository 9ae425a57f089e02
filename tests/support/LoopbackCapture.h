#pragma once
// A tshark capture on the loopback interface, running while the object
// lives, so that a test can have the packets it made decoded by an
// independent dissector.

#include <cstdint>
#include <string>

namespace korvo::test {

class LoopbackCapture
{
public:
    // Starts tshark on lo with the capture filter (ending by itself after
    // durationSec at the latest), writing to the file; Running() is false
    // (with a reason) when it cannot capture here.
    LoopbackCapture(const std::string& filter, uint32_t durationSec, const std::string& file);
    ~LoopbackCapture();
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    bool Running() const { return m_pid > 0; }
    const std::string& Reason() const { return m_reason; }
    // Ends the capture and waits until tshark has written the file.
    bool Finish();

private:
    int m_pid = -1;
    std::string m_file;
    std::string m_reason;
};

// tshark's decoding of a capture file: "tshark -r <file> <options>" with its
// error output, as one text.
std::string DecodeCapture(const std::string& file, const std::string& options);

// The first line of tshark's verbose decoding that tells of a malformed
// packet, an expert warning or error or a dissector bug; empty when none.
std::string FirstDecodingComplaint(const std::string& decoded);

} // namespace korvo::test
