#pragma once
// Small helpers for the project's tests: scoped temporary folders, whole-file
// reads and writes, and the location of the shared sample EDS files.

#include <filesystem>
#include <string>
#include <vector>

namespace korvo::test {

// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes away.
class ScopedTempDir
{
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// For the whole run of a test program: the user's state folder
// (XDG_STATE_HOME, where the programs keep their developer logs) is a fresh
// folder of this run, taken away when the object goes, so that nothing a
// test or a program it starts logs lands in the build folder, in the user's
// own state folder or in another run's. A log written at the program's very
// end, after the folder went, is dropped.
class ScopedStateHome
{
public:
    ScopedStateHome();
    ~ScopedStateHome();
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;

private:
    ScopedTempDir m_folder;
};

std::vector<unsigned char> readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes);
std::string readFileText(const std::filesystem::path& file);
void writeFileText(const std::filesystem::path& file, const std::string& text);

// The folder of real EDS files published by device makers, kept beside the
// project; empty when it is not there (tests then skip with a message).
std::filesystem::path sharedEdsDir();
// Every *.eds file directly in sharedEdsDir() (not the negative samples), sorted.
std::vector<std::filesystem::path> sharedEdsFiles();
// Every file in sharedEdsDir()/negative, sorted.
std::vector<std::filesystem::path> sharedNegativeEdsFiles();

// The project's source folder (for fixtures under <folder>/tests/data).
std::filesystem::path sourceDir();

// True when a program of that name is found on PATH.
bool haveProgram(const std::string& name);

// The names that `nm -D --defined-only` lists for a library, sorted: what it
// exports (check haveProgram("nm") first).
std::vector<std::string> definedDynamicSymbols(const std::filesystem::path& library);

} // namespace korvo::test

// Skips the current test with a clear message when the shared EDS folder is absent.
#define KORVO_REQUIRE_SHARED_EDS()                                                                           \
    do {                                                                                                     \
        if (::korvo::test::sharedEdsDir().empty())                                                           \
            GTEST_SKIP() << "shared EDS samples not found (../shared/eds beside "                            \
                            "the project, or KORVO_SHARED_EDS); skipping";                                   \
    } while (0)
