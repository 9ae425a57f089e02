// A configuration manager whose backup fails after it has written part of
// the archive, as a full disk or a file that cannot be read midway would:
// the download must send nothing and leave no archive behind.
// KORVO_FAILING_BACKUP chooses how it says so: "result" returns 0 with the
// error word set, "word" returns 1 but sets the error word.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The UTF-16 path as UTF-8; the tests' paths are ASCII.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text < 0x80 ? *text : '?'));
    return out;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int BackupConfigChoice(const char16_t* archivePath,
                                                                         const char16_t*, int* error)
{
    if (FILE* archive = std::fopen(narrow(archivePath).c_str(), "wb")) {
        std::fputs("partial archive", archive);
        std::fclose(archive);
    }
    if (error)
        *error = 10057;
    const char* mode = std::getenv("KORVO_FAILING_BACKUP");
    return mode && std::strcmp(mode, "word") == 0 ? 1 : 0;
}
