/*
 * Spawns one KorvoStoreWriter process per prefix, holds them all on a shared pipe at their
 * standard input and releases them together by closing it. Each writer's error output goes to its
 * own file in a temporary directory. Exit codes and those files are then collected in prefix
 * order.
 */
#include "StoreWriters.h"

#include "TestSupport.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvo::test {
namespace {

pid_t startWriter(const std::vector<std::string>& arguments, int start, const std::string& errorFile)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard input loses the close-on-exec flag, so this pipe end survives into
    // the writer.
    posix_spawn_file_actions_adddup2(&actions, start, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

int exitCodeOf(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A writer killed by signal 9 yields 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::vector<StoreWriterRun> runStoreWritersAtOnce(const std::vector<std::string>& leadingArguments,
                                                  const std::vector<std::string>& prefixes, int count)
{
    ScopedTempDir logs;
    // Every writer waits for its standard input to end: closing the pipe
    // starts them all at once.
    int start[2];
    // Without close-on-exec a writer would inherit the write end and keep the pipe open, so end of
    // input would never arrive.
    if (pipe2(start, O_CLOEXEC) != 0)
        return {};
    std::vector<pid_t> children;
    for (size_t i = 0; i < prefixes.size(); ++i) {
        std::vector<std::string> arguments{KORVO_BIN_DIR "/KorvoStoreWriter"};
        arguments.insert(arguments.end(), leadingArguments.begin(), leadingArguments.end());
        arguments.push_back(prefixes[i]);
        arguments.push_back(std::to_string(count));
        children.push_back(startWriter(arguments, start[0], (logs / std::to_string(i)).string()));
    }
    close(start[0]);
    close(start[1]);
    std::vector<StoreWriterRun> runs;
    for (size_t i = 0; i < children.size(); ++i) {
        StoreWriterRun run;
        // A failed spawn left -1 here, which waitpid would take as any child; such a run keeps
        // exit code -1.
        if (children[i] > 0) {
            run.exitCode = exitCodeOf(children[i]);
            run.errorOutput = readFileText(logs / std::to_string(i));
        } else {
            run.errorOutput = "the writer did not start";
        }
        runs.push_back(run);
    }
    return runs;
}

} // namespace korvo::test
