// Saves or loads a channel-sized parameter tree (256 devices, about 100 000
// parameters) with the binary stream and prints the time and the peak
// memory of the process, beside the floor of the step measured in the same
// run: for the save, writing the same bytes to a file of the same folder
// with a sync and a rename (what the save's atomic file does); for the load,
// reading the file and walking every element of it.
// Usage: KelStreamBinBench save FILE | load FILE

#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppStreamBin.h"

#include "wire/ByteOrder.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each device holds a name, an address, 10 numbers and 4 connections of 94 parameters, which is 12
// + 376 = 388. For 256 devices that makes 99 328, to which the device and connection groups add 1
// 280.
constexpr int kDevices = 256;
constexpr int kConnections = 4;
constexpr int kParamsPerConnection = 94;

unsigned countParams(CAppParam* param)
{
    return param->ObjectCount();
}

// The result is a bare pointer that nothing owns yet; the caller must put it into a group with
// SetAt.
CAppParamNumeric* number(quint32 value, quint32 maximum)
{
    auto* param = new CAppParamNumeric();
    param->SetType(CAppVariant::VT_UI4);
    param->SetMinValue(CAppVariant(quint32(0)));
    param->SetMaxValue(CAppVariant(maximum));
    param->SetDefaultValue(CAppVariant(quint32(0)));
    param->SetVariant(CAppVariant(value));
    return param;
}

// Only the root is held by a smart pointer. Every other node is handed to its parent with SetAt
// right after it is made, and the tree is then released through the root.
std::unique_ptr<CAppParamGroup> channel()
{
    auto root = std::make_unique<CAppParamGroup>(QStringLiteral("Channel"));
    root->SetKey(QStringLiteral("CHANNEL"));
    for (int d = 0; d < kDevices; ++d) {
        auto* device = new CAppParamGroup(QStringLiteral("Device %1").arg(d));
        // The number is padded to three digits, so device 7 gets the key DEVICE_007.
        root->SetAt(QStringLiteral("DEVICE_%1").arg(d, 3, 10, QChar(u'0')), device);
        auto* name = new CAppParamValue(QStringLiteral("Topic name"));
        name->SetVariant(CAppVariant(QStringLiteral("Adapter_%1").arg(d)));
        device->SetAt(QStringLiteral("TOPIC NAME"), name);
        auto* address = new CAppParamAddress(QStringLiteral("IP address"));
        address->SetPartNumber(4);
        const char ip[4] = {char(192), char(168), char(d / 250), char(d % 250 + 1)};
        address->SetData(ip, 4);
        device->SetAt(QStringLiteral("IP"), address);
        // The values run from 0 to 2559 (255 * 10 + 9) and differ across the whole tree, well
        // under the maximum of 0xFFFF.
        for (int p = 0; p < 10; ++p)
            device->SetAt(QStringLiteral("ID_%1").arg(p), number(quint32(d * 10 + p), 0xFFFF));
        for (int c = 0; c < kConnections; ++c) {
            auto* connection = new CAppParamGroup(QStringLiteral("Connection %1").arg(c));
            device->SetAt(QStringLiteral("CONNECTION_%1").arg(c), connection);
            auto* trigger = new CAppParamEnumSingle(QStringLiteral("Trigger"));
            trigger->AddEntry(0, QStringLiteral("Cyclic"));
            trigger->AddEntry(1, QStringLiteral("Change of state"));
            connection->SetAt(QStringLiteral("TRIGGER"), trigger);
            // Counting starts at 1 because the trigger is the first of the 94 parameters. The
            // largest value is 93 * 1000 + 3 = 93003, below the maximum given.
            for (int p = 1; p < kParamsPerConnection; ++p)
                connection->SetAt(QStringLiteral("P_%1").arg(p), number(quint32(p * 1000 + c), 3200000));
        }
    }
    return root;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Linux gives ru_maxrss in KiB. It is a high-water mark for the whole process, so memory freed
// before the call still counts.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file that cannot be opened gives an empty vector, the same as an empty file; callers get no
// separate error.
std::vector<unsigned char> readAll(const char* path)
{
    std::vector<unsigned char> bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    // The size comes from seeking to the end, so the offset must be set back to 0 before reading.
    // A failed seek gives -1 and is treated as size 0.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    bytes.resize(size > 0 ? size_t(size) : 0);
    size_t done = 0;
    // One read may return fewer bytes than asked for, so the loop goes on from where the last one
    // stopped.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    // Cuts off the unread tail when the loop ended early, so that no zero filler is taken for file
    // content.
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

// The bytes written to a new file beside the path, synced, and renamed
// over a second name (the path itself is kept for the loads).
double rawWrite(const char* path, const std::vector<unsigned char>& bytes)
{
    const std::string temporary = std::string(path) + ".raw.tmp";
    const std::string target = std::string(path) + ".raw";
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The -1 marks a floor that could not be measured; main then prints a ratio of 0.0.
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < bytes.size()) {
        // A write takes at most 65 536 bytes: 100 000 bytes are asked for as 65 536 and then 34
        // 464.
        const size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 16);
        const ssize_t put = ::write(fd, bytes.data() + done, chunk);
        if (put <= 0)
            break;
        done += size_t(put);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), target.c_str());
    // The clock stops before the unlink, so the clean-up is not part of the measured time.
    const double took = seconds(start);
    ::unlink(target.c_str());
    return took;
}

// Every element from the offset to the end: headers read, parameters and
// lists entered, the bytes of plain fields summed.
quint64 walkElements(const std::vector<unsigned char>& bytes, size_t offset, size_t end, unsigned depth)
{
    quint64 sum = 0;
    // An element starts with a 12-byte header of three little-endian words: its end, its id and
    // its type. The end is an offset from the start of the whole buffer, not a length: an element
    // at 100 with 8 bytes of content has the end 120, where its next sibling starts.
    while (offset + 12 <= end) {
        const quint32 elementEnd = korvo::wire::LoadU32Le(bytes.data() + offset);
        const quint32 id = korvo::wire::LoadU32Le(bytes.data() + offset + 4);
        const quint32 type = korvo::wire::LoadU32Le(bytes.data() + offset + 8);
        // An accepted end moves the offset forward by at least 12, so the loop finishes, and it
        // stays within the parent's range, so no read leaves the buffer. A bad end stops this
        // level only; the sum so far is kept.
        if (elementEnd < offset + 12 || elementEnd > end)
            break;
        sum += id;
        const quint32 code = type & 0xFFF;
        // The string section is summed as plain bytes even if its type code would let it be
        // entered. So is an element at depth 256, which bounds the recursion on deeply nested
        // input.
        if ((code == 0x802 || code == 0x803) && depth < 256 && id != CAppStreamBin::ID_STRING_SECTION) {
            sum += walkElements(bytes, offset + 12, elementEnd, depth + 1);
        } else {
            for (size_t i = offset + 12; i < elementEnd; ++i)
                sum += bytes[i];
        }
        offset = elementEnd;
    }
    return sum;
}

// The file read in chunks and walked, the time and a sum that keeps the
// walk from being left out.
double rawWalk(const char* path, quint64& sum)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<unsigned char> bytes = readAll(path);
    sum = walkElements(bytes, 0, bytes.size(), 0);
    return seconds(start);
}

} // namespace

// Returns 2 for wrong arguments, 1 when the file gives no tree or a CAppException is caught, and 0
// otherwise.
int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "load") != 0)) {
        std::fprintf(stderr, "usage: %s save|load FILE\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "save") == 0) {
            auto start = std::chrono::steady_clock::now();
            auto tree = channel();
            const double build = seconds(start);
            // The clock is restarted so that building the tree is not counted as saving.
            start = std::chrono::steady_clock::now();
            CAppStreamBin::Save(tree.get(), file, nullptr);
            const double save = seconds(start);
            // The saved file is read back so that the raw write handles exactly the bytes the save
            // produced.
            const std::vector<unsigned char> bytes = readAll(argv[2]);
            const double raw = rawWrite(argv[2], bytes);
            // The ratio is guarded against a raw time of 0 or -1. A save of 0.50 s over a raw
            // write of 0.125 s prints 4.0, within the target of 5.
            std::printf("save: %u parameters built in %.3f s, saved in %.3f s, peak memory %ld KiB; "
                        "raw write of the same %zu bytes with a sync %.3f s; save/raw %.1f (target 5)\n",
                        countParams(tree.get()), build, save, peakKiB(), bytes.size(), raw,
                        raw > 0 ? save / raw : 0.0);
        } else {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<CAppParamGroup> tree(CAppStreamBin::Load(file));
            const double load = seconds(start);
            if (!tree) {
                std::fprintf(stderr, "load: %s holds no tree\n", argv[2]);
                return 1;
            }
            quint64 sum = 0;
            const double raw = rawWalk(argv[2], sum);
            // Printing the sum makes the walk's result observable, so the compiler cannot drop the
            // work being timed.
            std::printf("load: %u parameters loaded in %.3f s, peak memory %ld KiB; "
                        "raw read and walk of the same bytes %.3f s (sum %llx); load/raw %.1f (target 5)\n",
                        countParams(tree.get()), load, peakKiB(), raw, static_cast<unsigned long long>(sum),
                        raw > 0 ? load / raw : 0.0);
        }
    } catch (const CAppException& error) {
        std::fprintf(stderr, "%s\n", error.GetMessageW().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
