// One originator serial number per installation.

#include "OriginatorSerial.h"

#include "../os/OsLockedFile.h"
#include "../os/OsTimer.h"
#include "../os/OsWait.h"
#include "files/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace ciplink {
namespace {

constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// 0 and 0xFFFFFFFF mean "none" and "any" to peers: never hand them out.
uint32_t Usable(uint32_t value)
{
    if (value == 0 || value == 0xFFFFFFFFu)
        return 0x4B4F5256u; // a fixed stand-in, only for these two values
    return value;
}

uint32_t HashText(const std::string& text)
{
    uint32_t hash = kFnvOffset;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= kFnvPrime;
    }
    return Usable(hash);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    return Trimmed(line);
}

bool ParseHex32(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 8)
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    if (end == nullptr || *end != '\0')
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

void MakeFolders(const std::string& filePath)
{
    for (size_t at = filePath.find('/', 1); at != std::string::npos; at = filePath.find('/', at + 1))
        ::mkdir(filePath.substr(0, at).c_str(), 0700);
}

// Writes under a temporary name of this process's own beside the final name,
// syncs, then renames: a torn write leaves no file, a failed one nothing
// behind, and two processes storing at once never write into one file.
bool StoreAtomically(const std::string& path, const std::string& text)
{
    MakeFolders(path);
    korvo::files::AtomicFile file(path);
    std::FILE* out = file.open();
    return out && std::fprintf(out, "%s\n", text.c_str()) > 0 && file.commit();
}

std::string StoredFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

std::string DefaultStoredPath()
{
    const std::string base = StoredFolder();
    return base.empty() ? std::string() : base + "/korvo/ciplink-originator-serial";
}

struct SerialCursor
{
    std::mutex lock;
    bool pathChosen = false;
    std::string path;
    uint32_t last = 0; // in-process position; 0 = not started
};

SerialCursor& Cursor()
{
    static SerialCursor cursor;
    return cursor;
}

// The decimal number a serial file holds; 0 when it holds none.
uint32_t ParseSerial(const std::string& text)
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed.size() > 5)
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(trimmed.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? static_cast<uint32_t>(value) : 0;
}

// The first free number after `last` in [first, last], round robin; 0 when
// none is free. A `last` outside the range starts at `first`.
uint16_t FreeAfter(uint32_t previous, uint16_t first, uint16_t lastNumber,
                   const std::function<bool(uint16_t)>& isFree)
{
    const uint32_t count = static_cast<uint32_t>(lastNumber - first) + 1;
    const uint32_t start = previous >= first && previous <= lastNumber ? previous - first + 1 : 0;
    for (uint32_t step = 0; step < count; ++step) {
        const auto number = static_cast<uint16_t>(first + (start + step) % count);
        if (isFree(number))
            return number;
    }
    return 0;
}

} // namespace

std::string DefaultConnectionSerialFile()
{
    const std::string base = StoredFolder();
    return base.empty() ? std::string() : base + "/korvo/ciplink-connection-serial";
}

void SetConnectionSerialFile(const std::string& path)
{
    SerialCursor& cursor = Cursor();
    std::lock_guard<std::mutex> hold(cursor.lock);
    cursor.path = path;
    cursor.pathChosen = true;
    cursor.last = 0;
}

uint16_t NextConnectionSerial(uint16_t first, uint16_t last, const std::function<bool(uint16_t)>& isFree)
{
    if (first == 0 || last < first)
        return 0;
    SerialCursor& cursor = Cursor();
    std::lock_guard<std::mutex> hold(cursor.lock);
    if (!cursor.pathChosen) {
        cursor.path = DefaultConnectionSerialFile();
        cursor.pathChosen = true;
    }
    uint16_t chosen = 0;
    const bool stored = !cursor.path.empty() && OsUpdateLockedFile(cursor.path, [&](const std::string& text) {
        chosen = FreeAfter(ParseSerial(text), first, last, isFree);
        return chosen != 0 ? std::to_string(chosen) + "\n" : std::string();
    });
    if (!stored) {
        if (cursor.last == 0) {
            // No file to follow: a start that differs from one process to
            // the next.
            const uint32_t count = static_cast<uint32_t>(last - first) + 1;
            cursor.last = first + (OsProcessId() * 31u + OsSeedValue()) % count;
        }
        chosen = FreeAfter(cursor.last, first, last, isFree);
    }
    if (chosen != 0)
        cursor.last = chosen;
    return chosen;
}

uint32_t OriginatorSerialFrom(const std::string& machineId, const std::string& storedFilePath)
{
    const std::string id = Trimmed(machineId);
    if (!id.empty())
        return HashText(id);
    uint32_t stored = 0;
    if (!storedFilePath.empty() && ParseHex32(ReadFirstLine(storedFilePath), stored))
        return Usable(stored);
    std::random_device random;
    const uint32_t made = Usable(static_cast<uint32_t>(random()));
    if (!storedFilePath.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", made);
        StoreAtomically(storedFilePath, text);
    }
    return made;
}

uint32_t OriginatorSerialNumber()
{
    static std::once_flag once;
    static uint32_t serial = 0;
    std::call_once(once, [] {
        std::string id = ReadFirstLine("/etc/machine-id");
        if (id.empty())
            id = ReadFirstLine("/var/lib/dbus/machine-id");
        serial = OriginatorSerialFrom(id, DefaultStoredPath());
    });
    return serial;
}

} // namespace ciplink
