/*
 * Walks a binary configuration file and collects pairs of 16-bit values into a hash.
 * ReadConfDataIndex loads the file into a FileCursor and lets IndexReader go from the general
 * header to the EIP header, then through the connection records and the assembly records behind
 * them. Each step stops the walk on a short read and leaves a message naming the block that was
 * missing.
 */
#include "ConfDataIndex.h"

#include "BaseHostMessages.h"

#include "wire/ByteReader.h"

#include <QFile>

#include <optional>

namespace {

constexpr unsigned kRecordErrorText = 11664;
constexpr unsigned kConnectionPartErrorText = 11665;

// Sizes are in bytes, and each offset counts from the start of its own record, not of the file.
constexpr size_t kGeneralHeaderSize = 32;
constexpr size_t kEipHeaderOffsetAt = 24;
constexpr size_t kEipHeaderSize = 32;
constexpr size_t kConnectionCountAt = 4;
constexpr size_t kAssemblyCountAt = 6;
constexpr size_t kConnectionTableAt = 18;
constexpr size_t kConnectionFixedSize = 30;
constexpr size_t kPathLengthAt = 28;
constexpr size_t kNameTrailerSize = 5;
constexpr size_t kImpDefinedSize = 18;
constexpr size_t kImpDefinedValueAt = 10;
constexpr size_t kConfig2TrailerSize = 88;
constexpr size_t kAssemblySize = 16;
constexpr size_t kAssemblyKindAt = 2;
constexpr size_t kAssemblyIdAt = 10;
constexpr size_t kAssemblyValueAt = 12;
constexpr quint8 kLocalSlaveAssembly = 2;

// The file's bytes with a position that skips may carry past the end; a
// read there fails.
class FileCursor
{
public:
    explicit FileCursor(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // The next `count` bytes, or nothing when fewer are left.
    std::optional<korvo::wire::ByteReader> read(size_t count)
    {
        const size_t size = size_t(m_bytes.size());
        // The position is tested first because the subtraction would wrap if a skip or seek had
        // passed the end. Comparing with what is left also avoids an overflow in position plus
        // count.
        if (m_position > size || count > size - m_position)
            return std::nullopt;
        korvo::wire::ByteReader block(m_bytes.constData() + m_position, count);
        m_position += count;
        return block;
    }
    void skip(size_t count) { m_position += count; }
    void seek(size_t offset) { m_position = offset; }

private:
    QByteArray m_bytes;
    size_t m_position = 0;
};

// Keeps references to the path, cursor and index, so all three must outlive it.
class IndexReader
{
public:
    IndexReader(const QString& path, FileCursor& file, ConfDataIndex& index)
        : m_path(path), m_file(file), m_index(index)
    {
    }

    bool run()
    {
        auto general = record(kGeneralHeaderSize, "ST_GENERAL_HEADER");
        if (!general)
            return false;
        // The offset comes from the file and is not checked here; one past the end makes the next
        // record call fail.
        m_file.seek(field32(*general, kEipHeaderOffsetAt));
        auto eip = record(kEipHeaderSize, "ST_EIP_HEADER");
        if (!eip)
            return false;
        const quint16 connections = field16(*eip, kConnectionCountAt);
        const quint16 assemblies = field16(*eip, kAssemblyCountAt);
        m_file.seek(field32(*eip, kConnectionTableAt));
        // Connection records vary in length, so they must be walked in order, and the assemblies
        // begin where the last connection ends.
        for (quint16 i = 0; i < connections; ++i)
            if (!connection())
                return false;
        for (quint16 i = 0; i < assemblies; ++i)
            if (!assembly())
                return false;
        return true;
    }

    QString message;

private:
    // The reader is taken by value, so the seek moves a copy and fields can be fetched in any
    // order without disturbing the caller's block.
    static quint16 field16(korvo::wire::ByteReader block, size_t at)
    {
        block.seek(at);
        return block.u16le();
    }
    static quint32 field32(korvo::wire::ByteReader block, size_t at)
    {
        block.seek(at);
        return block.u32le();
    }

    std::optional<korvo::wire::ByteReader> record(size_t size, const char* name)
    {
        auto block = m_file.read(size);
        if (!block)
            message = KelFormat(ProtocolString(kRecordErrorText), QString::fromLatin1(name), m_path);
        return block;
    }
    // Same as record but with the other message text, for the pieces inside a connection.
    std::optional<korvo::wire::ByteReader> part(size_t size, const char* name)
    {
        auto block = m_file.read(size);
        if (!block)
            message = KelFormat(ProtocolString(kConnectionPartErrorText), QString::fromLatin1(name), m_path);
        return block;
    }

    // Worked example: 30 fixed bytes, path length 5 (10 bytes), 2 size bytes, 4 bytes of first
    // data, 1 name-size byte, a 3-character name (6 bytes plus 5), 18 defined bytes, 2 size bytes,
    // then 6 bytes of second data plus 88. The record takes 172 bytes.
    bool connection()
    {
        auto fixed = record(kConnectionFixedSize, "ST_EIP_CONNECTION");
        if (!fixed)
            return false;
        fixed->seek(kPathLengthAt);
        // The path length counts two-byte units, as does the name size below.
        m_file.skip(2u * fixed->u8());
        auto config1 = part(2, "wConfig1DataSize");
        if (!config1)
            return false;
        m_file.skip(config1->u16le());
        auto name = part(1, "byConnectionNameSize");
        if (!name)
            return false;
        m_file.skip(2u * name->u8() + kNameTrailerSize);
        auto defined = part(kImpDefinedSize, "stImpDefinedData");
        if (!defined)
            return false;
        // Stored before the second data size is read, so the entry stays in the index even if that
        // read fails.
        m_index.insert(field16(*defined, 0), field16(*defined, kImpDefinedValueAt));
        auto config2 = part(2, "wConfig2DataSize");
        if (!config2)
            return false;
        m_file.skip(size_t(config2->u16le()) + kConfig2TrailerSize);
        return true;
    }

    bool assembly()
    {
        auto block = record(kAssemblySize, "ST_EIP_ASSEMBLY");
        if (!block)
            return false;
        block->seek(kAssemblyKindAt);
        // Other assembly kinds are still read in full, which moves the cursor to the next record,
        // but add nothing to the index.
        if (block->u8() == kLocalSlaveAssembly)
            m_index.insert(field16(*block, kAssemblyIdAt), field16(*block, kAssemblyValueAt));
        return true;
    }

    const QString& m_path;
    FileCursor& m_file;
    ConfDataIndex& m_index;
};

} // namespace

// Adds to whatever the index already holds, as nothing clears it; message is written only on
// failure.
bool ReadConfDataIndex(const QString& path, ConfDataIndex& index, QString& message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = KelFormat(QStringLiteral("Cannot open %s"), path);
        return false;
    }
    FileCursor cursor(file.readAll());
    file.close();
    IndexReader reader(path, cursor, index);
    if (reader.run())
        return true;
    message = reader.message;
    return false;
}
