// Encoding and decoding of the archive's header and entry heads.

#include "BackupArchive.h"

#include "TextCodec.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <algorithm>

namespace backup {

namespace {

// The 4-byte field after the 256 name bytes.
std::uint32_t trailingWord(const Head& head)
{
    korvo::wire::ByteReader reader(head.data(), head.size());
    reader.skip(kNameFieldBytes);
    return reader.u32le();
}

// nameBytes must not exceed 256: the count of zeros is an unsigned difference and would wrap
// round. Both callers check their name's length first.
Head headOf(const void* name, std::size_t nameBytes, std::uint32_t word)
{
    Head head{};
    korvo::wire::ByteWriter writer(head.data(), head.size());
    writer.bytes(name, nameBytes);
    writer.zeros(kNameFieldBytes - nameBytes);
    writer.u32le(word);
    return head;
}

// The bytes before the first zero among the first `limit` bytes.
std::string terminatedText(const Head& head, std::size_t limit)
{
    const auto end = head.begin() + static_cast<std::ptrdiff_t>(limit);
    // Without a zero, find returns end and the text takes all of the limit bytes, so a name that
    // fills its range needs no terminator.
    return std::string(head.begin(), std::find(head.begin(), end, 0));
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar unit) {
        return unit == u'\\' || unit == u'/' || unit == u':' || unit.unicode() < 0x20 ||
               unit.unicode() == 0x7F;
    });
}

} // namespace

std::optional<Head> EncodeHeader(const QString& configName)
{
    // A name of exactly 128 units becomes 256 bytes and leaves no room for a terminator;
    // ReadArchiveName accepts that.
    if (configName.size() > kMaxNameUnits)
        return std::nullopt;
    const std::string bytes = korvo::textcodec::utf16LittleEndian(configName.toStdU16String());
    return headOf(bytes.data(), bytes.size(), kVersion);
}

std::uint32_t ReadVersion(const Head& header)
{
    return trailingWord(header);
}

QString ReadArchiveName(const Head& header)
{
    if (ReadVersion(header) == kVersionAnsiName) {
        return QString::fromStdU16String(korvo::textcodec::decode(terminatedText(header, kMaxNameUnits)));
    }
    std::u16string name = korvo::textcodec::fromUtf16LittleEndian(
        std::string(header.begin(), header.begin() + std::ptrdiff_t(2 * kMaxNameUnits)));
    // Without a zero, find gives npos and the minimum keeps all 128 units.
    name.resize(std::min(name.find(u'\0'), name.size()));
    return QString::fromStdU16String(name);
}

std::optional<Head> EncodeEntryHead(const std::string& ansiName, std::uint32_t length)
{
    // At most 255 bytes leave one zero in the field, which DecodeEntryHead insists on. A zero
    // inside the name would cut it short on reading, so it is refused too.
    if (ansiName.size() > kMaxEntryNameBytes || ansiName.find('\0') != std::string::npos)
        return std::nullopt;
    return headOf(ansiName.data(), ansiName.size(), length);
}

std::optional<EntryHead> DecodeEntryHead(const Head& head)
{
    const auto end = head.begin() + kNameFieldBytes;
    if (std::find(head.begin(), end, 0) == end)
        return std::nullopt;
    return EntryHead{terminatedText(head, kNameFieldBytes), trailingWord(head)};
}

std::string EntryName(const QString& relativeName)
{
    return korvo::textcodec::encode(relativeName.toStdU16String());
}

QString RelativeName(const std::string& ansiName)
{
    return QString::fromStdU16String(korvo::textcodec::decode(ansiName));
}

bool IsSafeEntryName(const QString& relativeName, bool* eds, QString* fileName)
{
    const QString prefix = QString::fromLatin1(kEdsPrefix);
    // The prefix must match in case. "EDS\a.txt" gives the EDS folder and "a.txt"; "eds\a.txt"
    // keeps its backslash and is refused, as is "EDS\..\a.txt" through its rest "..\a.txt".
    const bool inEds = relativeName.startsWith(prefix);
    const QString name = inEds ? relativeName.mid(prefix.size()) : relativeName;
    if (!isPlainFileName(name))
        return false;
    // Both results are written only for an accepted name; after a refusal the caller's variables
    // are unchanged.
    if (eds)
        *eds = inEds;
    if (fileName)
        *fileName = name;
    return true;
}

} // namespace backup
