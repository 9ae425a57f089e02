// Replays fuzz inputs without libFuzzer: every file named on the command
// line, and every file of every folder named, goes through the target once.
// Exit code 77 (skipped) when no input exists.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

int ReplayFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 0;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

int ReplayFolder(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int replayed = 0;
    for (const fs::path& file : files)
        replayed += ReplayFile(file);
    return replayed;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const fs::path argument(argv[i]);
        if (fs::is_directory(argument, error))
            replayed += ReplayFolder(argument);
        else if (fs::is_regular_file(argument, error))
            replayed += ReplayFile(argument);
    }
    if (replayed == 0) {
        std::printf("no fuzz inputs found; skipping\n");
        return 77;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
