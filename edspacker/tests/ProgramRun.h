#pragma once
// Runs a program (the built EdsPacker, or gzip) in a given working folder and
// collects its exit code, standard output and standard error.

#include <filesystem>
#include <string>
#include <vector>

namespace edspacker::test {

struct ProgramResult
{
    int exitCode = -1; // -1 when the program did not end normally
    bool signalled = false;
    std::string out;
    std::string err;
};

// Runs program (a path, or a name looked up on PATH) with the arguments, the
// working folder set to workingFolder and standard input from stdinFile (or
// /dev/null). Killed after timeoutSeconds.
ProgramResult runProgram(const std::filesystem::path& workingFolder, const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& stdinFile = {}, int timeoutSeconds = 20);

// The EdsPacker the build made.
std::string edsPackerPath();

ProgramResult runEdsPacker(const std::filesystem::path& workingFolder,
                           const std::vector<std::string>& arguments);

} // namespace edspacker::test
