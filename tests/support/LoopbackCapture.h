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

// tshark's full decoding (-V) of the packets of the capture file that the
// display filter keeps, its own messages included.
std::string DecodeCapture(const std::string& file, const std::string& displayFilter);
// The first of tshark's warning marks in a decoding (a malformed packet, an
// expert warning or error, a dissector bug); empty when there is none.
std::string FirstDissectorWarning(const std::string& decoded);

} // namespace korvo::test
