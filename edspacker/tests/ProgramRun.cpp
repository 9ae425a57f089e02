/*
 * Runs a child process with its standard streams redirected, waits for it under a time limit and
 * returns how it ended and what it wrote. Output goes to files in a temporary folder, not to
 * pipes, so a child that writes a lot cannot block while the parent only polls. The argument array
 * and file names are built before the fork, because the child must not allocate memory. The
 * captures are read after the child has been reaped.
 */
#include "ProgramRun.h"

#include "TestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace edspacker::test {

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void startChild(const std::filesystem::path& workingFolder, const std::string& program,
                             std::vector<char*>& argv, const std::string& stdinName,
                             const std::string& outName, const std::string& errName)
{
    // The files are opened before chdir, so a relative stdin name is resolved against the parent's
    // folder. A failed step and a failed exec both end as exit code 127.
    int in = ::open(stdinName.c_str(), O_RDONLY);
    int out = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(workingFolder.c_str()) != 0)
        ::_exit(127);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
}

} // namespace

ProgramResult runProgram(const std::filesystem::path& workingFolder, const std::string& program,
                         const std::vector<std::string>& arguments, const std::filesystem::path& stdinFile,
                         int timeoutSeconds)
{
    korvo::test::ScopedTempDir captures;
    const std::string outName = (captures / "stdout").string();
    const std::string errName = (captures / "stderr").string();
    const std::string stdinName = stdinFile.empty() ? std::string("/dev/null") : stdinFile.string();

    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must be complete by now: a later push_back
    // could move them.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ProgramResult result;
    pid_t child = ::fork();
    if (child < 0)
        return result;
    if (child == 0)
        startChild(workingFolder, program, argv, stdinName, outName, errName);

    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs; the loop then sleeps 2 ms and
        // asks again.
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        // The blocking wait after the kill reaps the child and fills status, so a killed child is
        // reported as signalled with exitCode still -1.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.signalled = WIFSIGNALED(status);
    result.out = korvo::test::readFileText(outName);
    result.err = korvo::test::readFileText(errName);
    return result;
}

std::string edsPackerPath()
{
    return std::string(KORVO_BIN_DIR) + "/EdsPacker";
}

ProgramResult runEdsPacker(const std::filesystem::path& workingFolder,
                           const std::vector<std::string>& arguments)
{
    return runProgram(workingFolder, edsPackerPath(), arguments);
}

} // namespace edspacker::test
