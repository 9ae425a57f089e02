/*
 * Gives tests scratch folders, whole-file access, the sample files and a look at installed
 * programs and library symbols. ScopedStateHome builds on ScopedTempDir, and the text functions go
 * through the byte functions, which throw when a file cannot be read or written. Both sample
 * listings start from sharedEdsDir and share filesIn, so an absent folder reaches their callers as
 * an empty list.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace korvo::test {

ScopedTempDir::ScopedTempDir()
{
    std::random_device device;
    std::mt19937_64 generator(device());
    // create_directory returns false for a name already there as well as on an error, so true
    // means this object made the folder and may delete it; otherwise another random name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("korvo-test-" + std::to_string(generator()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

ScopedTempDir::~ScopedTempDir()
{
    std::error_code error;
    // A failed removal is reported through error instead of being thrown out of the destructor.
    fs::remove_all(m_path, error);
}

ScopedStateHome::ScopedStateHome()
{
    setenv("XDG_STATE_HOME", m_folder.path().c_str(), 1);
}

// m_folder is destroyed only after this body, so XDG_STATE_HOME is unset before its folder is
// removed.
ScopedStateHome::~ScopedStateHome()
{
    unsetenv("XDG_STATE_HOME");
}

std::vector<unsigned char> readFileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const fs::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string readFileText(const fs::path& file)
{
    std::vector<unsigned char> bytes = readFileBytes(file);
    return {bytes.begin(), bytes.end()};
}

void writeFileText(const fs::path& file, const std::string& text)
{
    writeFileBytes(file, {text.begin(), text.end()});
}

fs::path sourceDir()
{
    return fs::path(KORVO_SOURCE_DIR);
}

fs::path sharedEdsDir()
{
    // A non-empty KORVO_SHARED_EDS decides alone: when it names no folder the result is empty,
    // with no fallback to the path beside the project.
    if (const char* configured = std::getenv("KORVO_SHARED_EDS"); configured && *configured) {
        if (fs::is_directory(configured))
            return configured;
        return {};
    }
    fs::path candidate = sourceDir().parent_path() / "shared" / "eds";
    std::error_code error;
    if (fs::is_directory(candidate, error))
        return candidate;
    return {};
}

namespace {

std::vector<fs::path> filesIn(const fs::path& folder, bool edsOnly)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string extension = entry.path().extension().string();
        // Lowercased so that X.EDS passes as .eds too; the unsigned char parameter keeps bytes
        // above 127 from reaching tolower as negative values, which would be undefined.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (edsOnly && extension != ".eds")
            continue;
        files.push_back(entry.path());
    }
    // directory_iterator promises no order, so sorting keeps the list the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<fs::path> sharedEdsFiles()
{
    return filesIn(sharedEdsDir(), true);
}

std::vector<fs::path> sharedNegativeEdsFiles()
{
    fs::path folder = sharedEdsDir();
    if (folder.empty())
        return {};
    // The negative samples are taken whatever their extension.
    return filesIn(folder / "negative", false);
}

bool haveProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::error_code error;
        fs::path candidate = fs::path(folder) / name;
        if (fs::exists(candidate, error) && !fs::is_directory(candidate, error))
            return true;
    }
    return false;
}

std::vector<std::string> definedDynamicSymbols(const fs::path& library)
{
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only '" + library.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::stringstream fields(line);
        std::string field;
        std::string last;
        // Each field overwrites the one before, so the line's last one stays: "0000000000001139 T
        // foo" gives foo, with or without the address in front.
        while (fields >> field)
            last = field;
        if (!last.empty())
            names.push_back(last);
    }
    pclose(pipe);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace korvo::test
