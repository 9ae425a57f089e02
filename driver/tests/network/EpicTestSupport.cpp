// Test device process, control datagrams and captures.

#include "EpicTestSupport.h"

#include "TestLoopback.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicLayer.h"
#include "../../network/PfFrame.h"
#include "../../os/buffers/Mail.h"
#include "../../stack/NetworkSwitch.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef KORVO_SOURCE_DIR
#error "KORVO_SOURCE_DIR is given by the test target"
#endif

namespace ciplink::test {

// Turns hex text into bytes, posts device and identity mails to the network side as the stack's
// layers would, and runs shell commands for their output. A posted mail carries a pointer to the
// caller's device record and not a copy, so the record has to outlive the handling of that mail.
// PostSetDevice fills in the record's address and port before it is posted.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        // Every character that is not a hex digit is skipped, not just blanks, so "6f:00" reads
        // like "6f00".
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // A digit left without a partner is dropped: "1a0" gives the single byte 0x1A.
    return bytes;
}

std::string IpText(uint32_t ip)
{
    return korvo::test::Ipv4Text(ip);
}

bool PostSetDevice(EpicDeviceRecord& device, uint32_t ip)
{
    device.dwIpAddress = ip;
    device.wTcpPort = kEpicPort;
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    mail->m_wCtrl = kNetEventSetDevice;
    mail->lpDeviceParPtr = &device;
    mail->m_dwPeerIp = ip;
    mail->m_wPeerPort = kEpicPort;
    return AM_SendNetMail(mail);
}

bool PostIdentityRequest(EpicDeviceRecord& device, uint8_t transaction)
{
    static const uint8_t kIdentityPath[] = {0x20, 0x01, 0x24, 0x01};
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    MAIL_Prepare(mail, kMailTcpReserve);
    mail->m_wCtrl = kNetEventTcpCommand;
    mail->lpDeviceParPtr = &device;
    mail->m_abySenderContext[0] = transaction;
    mail->m_abySenderContext[7] = 0xC7;
    PfFrame frame;
    PF_StartFrame(frame, mail);
    frame.wCommand = kNetCmdRequestNotSent; // what comes back when it cannot go out
    // The 2 is for the service byte and the path length byte. The path follows with 4 bytes, given
    // in the request header as 2 words.
    if (!PF_Reserve(frame, kPfUnconnectedHeaderSize + 2 + sizeof kIdentityPath) ||
        !PF_BuildRequest(frame, nullptr, PfRequestHeader{0x01, 2, kIdentityPath})) {
        // Until it is sent the mail is still this function's to free; after AM_SendNetMail it no
        // longer is, whatever that returns.
        MAIL_Free(mail);
        return false;
    }
    return AM_SendNetMail(mail);
}

std::string RunCommand(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    // The exit status is dropped, so a command that fails looks the same as one that printed
    // little or nothing.
    pclose(pipe);
    return output;
}

} // namespace ciplink::test
