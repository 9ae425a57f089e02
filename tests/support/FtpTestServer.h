#pragma once
// The tests' FTP server (tests/support/ftp_server.py, over pyftpdlib) as a
// child process: one folder served to one user on a loopback address of
// the test's own and a port the server picks. The user name and password
// go to it on its standard input; closing that input stops it.

#include <cstdint>
#include <string>

namespace korvo::test {

class FtpTestServer
{
public:
    // address: dotted loopback address; arguments: further options of the
    // script (--refuse, --drop-retr-after, --drop-stor-after).
    FtpTestServer(const std::string& address, const std::string& root, const std::string& log,
                  const std::string& user, const std::string& password, const std::string& arguments = "");
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // 0 until the server listens.
    uint16_t Port() const { return m_port; }
    // What the server said instead of its ready line, when it did not start.
    const std::string& StartError() const { return m_startError; }
    // Stops the server and waits for it.
    void Stop();

private:
    int m_pid = -1;
    int m_input = -1;
    uint16_t m_port = 0;
    std::string m_startError;
};

// A password no other run uses: random hexadecimal digits.
std::string RandomPassword();

// True when the tests' FTP server can run here (python3 with pyftpdlib).
bool HaveFtpServer();

} // namespace korvo::test
