/*
 * Starts a Python FTP server with two pipes, one to its standard input and one from its standard
 * output. The constructor sends the user name and password down the first, then blocks on the
 * second for one line, which yields either the port or the start error. The input pipe stays open
 * for the server's life, and Stop() closes it to ask for the end, then collects the process.
 * RandomPassword() and HaveFtpServer() stand apart from the class and help a test prepare.
 */
#include "FtpTestServer.h"

#include "EipTestDevice.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace korvo::test {

namespace {

std::string pythonProgram()
{
    // The system interpreter has the Debian package; a version manager's
    // shim first on the PATH may not.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Splits the options given as one text at blanks (the tests pass no
// quoted values).
std::vector<std::string> splitArguments(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    // The added blank ends the last word, so it is pushed like the others. Runs of blanks give no
    // empty parts: "--refuse  x" becomes two words.
    for (char c : text + ' ') {
        if (c != ' ') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

// Repeats because write() may take only part of the text; done marks how far it got.
bool writeAll(int handle, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(handle, text.data() + done, text.size() - done);
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

} // namespace

FtpTestServer::FtpTestServer(const std::string& address, const std::string& root, const std::string& log,
                             const std::string& user, const std::string& password,
                             const std::string& arguments)
{
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (pipe(input) != 0 || pipe(output) != 0) {
        m_startError = "no pipe";
        return;
    }
    std::vector<std::string> words = {pythonProgram(),
                                      "-B",
                                      std::string(KORVO_SOURCE_DIR) + "/tests/support/ftp_server.py",
                                      "--address",
                                      address,
                                      "--root",
                                      root,
                                      "--log",
                                      log,
                                      "--time-limit",
                                      "120"};
    for (const std::string& word : splitArguments(arguments))
        words.push_back(word);
    // argv points into the strings of words, so words must not grow or change from here until the
    // spawn has returned.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The child must not keep the write end of its own standard input, or closing m_input in
    // Stop() would never show it an end of file.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // With this copy closed, the child's exit ends the output pipe, so the fgets() below returns
    // instead of waiting forever.
    close(output[1]);
    m_input = input[1];
    if (spawned != 0) {
        close(output[0]);
        m_startError = "the server could not be started";
        return;
    }
    m_pid = pid;
    writeAll(m_input, user + "\n" + password + "\n");
    FILE* lines = fdopen(output[0], "r");
    char line[512] = {};
    if (lines && std::fgets(line, sizeof line, lines)) {
        const std::string port = JsonMemberText(line, "port");
        if (!port.empty())
            m_port = static_cast<uint16_t>(std::stoul(port));
        else
            m_startError = line;
    } else {
        m_startError = "the server printed nothing";
    }
    // fclose() also closes output[0]; the descriptor is closed directly only when fdopen() gave no
    // stream.
    if (lines)
        std::fclose(lines);
    else
        close(output[0]);
}

FtpTestServer::~FtpTestServer()
{
    Stop();
}

void FtpTestServer::Stop()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
    if (m_pid <= 0)
        return;
    int status = 0;
    // Allows about 5 seconds (100 waits of 50 ms) for the server to end by itself. The loop also
    // stops as soon as waitpid() has collected it.
    for (int wait = 0; wait < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++wait)
        usleep(50 * 1000);
    // A result of 0 means the child is still running. If the loop already collected it, waitpid()
    // returns -1 here and no signal is sent to a process id that may be in use again.
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    m_port = 0;
}

std::string RandomPassword()
{
    // Each digit carries 4 random bits, so 24 digits give 96.
    std::random_device source;
    std::string text;
    const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 24; ++i)
        text += digits[source() % 16];
    return text;
}

bool HaveFtpServer()
{
    const std::string command = pythonProgram() + " -c 'import pyftpdlib' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace korvo::test
