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

// The text of tshark reading the capture file with the options given
// (standard error included): what the test judges. Empty when tshark does
// not run.
std::string DecodeCapture(const std::string& file, const std::string& options);

// The dissector's complaints in a decoded text ("Malformed", an expert
// warning or error, a dissector bug), one per line; empty when clean.
std::string CaptureComplaints(const std::string& decoded);

} // namespace korvo::test
