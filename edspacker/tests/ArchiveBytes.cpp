/*
 * Gives the tests archives as byte vectors and two ways to decode them. The member writer and
 * reader need a std::FILE, so bytes pass through temporary files that close themselves. Setup and
 * writer failures throw, while damage found by a decoder is returned as a result that a test can
 * check.
 */
#include "ArchiveBytes.h"

#include "GzMemberReader.h"
#include "GzMemberWriter.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <zlib.h>

namespace edspacker::test {

namespace {

// std::unique_ptr calls its deleter only for a non-null pointer, so a failed tmpfile() does not
// reach fclose().
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// Returns the whole file from its start, wherever the position was; the flush and the rewind also
// allow reading after writing.
Bytes fileBytes(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    Bytes bytes;
    unsigned char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

} // namespace

Bytes toBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string toText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes packMembers(const std::vector<MemberSource>& members, int level, int zlibStrategy)
{
    FilePointer file(std::tmpfile());
    if (!file)
        throw std::runtime_error("no temporary file");
    GzMemberWriter writer(file.get(), "test.gz", level, zlibStrategy);
    for (const MemberSource& member : members) {
        Bytes content = toBytes(member.content);
        if (!writer.begin(member.storedName) || !writer.write(content.data(), content.size()) ||
            !writer.finish())
            throw std::runtime_error("member writer failed: " + writer.errorText());
    }
    return fileBytes(file.get());
}

// Splits the data as an unpacker would: a new output starts at each later member that has a name,
// and data of unnamed members joins the current output. blockSize must be above 0, or read() would
// make no progress.
ReadOutcome readArchive(const Bytes& archive, std::size_t blockSize)
{
    FilePointer file(std::tmpfile());
    if (!file)
        throw std::runtime_error("no temporary file");
    if (!archive.empty())
        std::fwrite(archive.data(), 1, archive.size(), file.get());
    std::rewind(file.get());

    ReadOutcome outcome;
    GzMemberReader reader(file.get(), "test.gz");
    if (!reader.open())
        throw std::runtime_error("reader cannot start");
    if (reader.firstHeader().carriesName())
        outcome.firstName = reader.firstHeader().fullName;
    outcome.outputs.emplace_back();
    Bytes block(blockSize);
    do {
        std::size_t got = reader.read(block.data(), block.size());
        // Appended before the pending header is looked at, because the block still belongs to the
        // member that came before it.
        outcome.outputs.back().append(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
        if (reader.failed()) {
            outcome.failed = true;
            outcome.errorText = reader.errorText();
            break;
        }
        if (reader.pendingHeader().carriesName()) {
            outcome.nextNames.push_back(reader.pendingHeader().fullName);
            outcome.outputs.emplace_back();
        }
        // Without this the same header would be seen again after the next block and counted as
        // another member.
        reader.markHeaderUsed();
    } while (!reader.finished());
    return outcome;
}

// True only if the input ends exactly at the end of a member, so empty and truncated archives give
// false. members counts the members decoded up to then.
bool zlibGunzip(const Bytes& archive, std::string& content, int& members)
{
    content.clear();
    members = 0;
    z_stream stream{};
    // 15 is the window size in bits, and adding 16 makes zlib expect a gzip header and trailer.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(archive.data());
    stream.avail_in = static_cast<uInt>(archive.size());
    unsigned char block[4096];
    bool ok = true;
    bool memberEnded = false;
    while (stream.avail_in > 0) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        int result = inflate(&stream, Z_NO_FLUSH);
        content.append(block, block + (sizeof block - stream.avail_out));
        memberEnded = result == Z_STREAM_END;
        if (memberEnded) {
            ++members;
            // zlib stops after one member. The reset keeps next_in and avail_in, so decoding goes
            // on with the next one.
            inflateReset(&stream);
        } else if (result != Z_OK) {
            ok = false;
            break;
        }
    }
    inflateEnd(&stream);
    return ok && memberEnded;
}

} // namespace edspacker::test
