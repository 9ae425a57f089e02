/*
 * Tests the two binary streams, one in memory and one on a file, through the interface they share:
 * raw bytes, zero-ended strings, seeking and length. Both keep one position that reads and writes
 * move forward, so the tests seek back before they read what they wrote. A file opened for writing
 * reaches its final name when Close is called, and several tests compare the bytes on disk before
 * and after that call.
 */
#include "CAppStreamBin.h"
#include "CAppToolsBinFile.h"
#include "CAppToolsBinMemory.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileBytes;

// Writes at the current position and leaves the stream behind the last byte, so a caller that
// wants to read the bytes must seek first.
void writeBytes(CAppToolsBin::Stream& stream, std::initializer_list<unsigned char> bytes)
{
    std::vector<unsigned char> data(bytes);
    stream._Write(data.data(), static_cast<quint32>(data.size()));
}

// Switches the 8-bit strings on for one scope.
struct EightBitStrings
{
    // The switch is static and would leak into later tests. The destructor sets it to 0, not to
    // its former value, so these scopes must not be nested.
    EightBitStrings() { CAppStreamBin::NonUnicode(1); }
    ~EightBitStrings() { CAppStreamBin::NonUnicode(0); }
};

TEST(KelMemoryStream, ReadsSixteenAndEightBitStrings)
{
    CAppToolsBin::Memory memory;
    // As 16-bit units this is A, B and the ending zero, so 6 bytes are consumed. In 8-bit mode the
    // second byte already ends the string: the result is A and the position 2.
    writeBytes(memory, {0x41, 0x00, 0x42, 0x00, 0x00, 0x00});
    memory.Seek(0);
    QString text;
    memory.Read(text);
    EXPECT_EQ(text.toStdString(), "AB");
    EXPECT_EQ(memory.GetPosition(), 6u);

    memory.Seek(0);
    {
        EightBitStrings eightBit;
        memory.Read(text);
    }
    EXPECT_EQ(text.toStdString(), "A");
    EXPECT_EQ(memory.GetPosition(), 2u);
}

TEST(KelMemoryStream, StringWithoutZeroIsReadToTheEnd)
{
    CAppToolsBin::Memory memory;
    // Two whole units and one odd byte. The odd byte gives no character but is still consumed,
    // which is why the stream is at its end afterwards.
    writeBytes(memory, {0x43, 0x00, 0x44, 0x00, 0x45});
    memory.Seek(0);
    QString text;
    memory.Read(text);
    EXPECT_EQ(text.toStdString(), "CD");
    EXPECT_TRUE(memory.Eof());
}

TEST(KelMemoryStream, WriteAddsSixteenBitZero)
{
    CAppToolsBin::Memory memory;
    // A null string still writes its two-byte zero. With the 6 bytes of the next string, two
    // characters and a zero, that makes 8.
    memory.Write(QString());
    memory.Write(QStringLiteral("\u00e9A"));
    std::vector<unsigned char> bytes(memory.GetLength());
    memory.Seek(0);
    ASSERT_EQ(memory._Read(bytes.data(), memory.GetLength()), 8u);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0x00, 0xE9, 0x00, 0x41, 0x00, 0x00, 0x00}));
}

// Seeking to the length itself is allowed and a read there returns 0 bytes, while one byte further
// raises. A memory stream that holds nothing raises on a read instead of returning 0.
TEST(KelMemoryStream, SeekLimitsAndReadsAtTheEnd)
{
    CAppToolsBin::Memory memory;
    unsigned char byte = 0;
    EXPECT_THROW(memory._Read(&byte, 1), CAppException); // nothing written yet
    writeBytes(memory, {1, 2, 3});
    EXPECT_NO_THROW(memory.Seek(3));
    EXPECT_EQ(memory._Read(&byte, 1), 0u);
    EXPECT_THROW(memory.Seek(4), CAppException);
    memory.Seek(1);
    // Four bytes from position 1 replace two old ones and add two, so the length becomes 1 + 4 =
    // 5.
    writeBytes(memory, {9, 9, 9, 9}); // overwrites and grows
    EXPECT_EQ(memory.GetLength(), 5u);
    memory.RemoveAll();
    EXPECT_EQ(memory.GetLength(), 0u);
    EXPECT_EQ(memory.GetPosition(), 0u);
    EXPECT_THROW(memory._Read(&byte, 1), CAppException);
}

TEST(KelMemoryStream, ReadValueIsLittleEndianAndChecksTheLength)
{
    CAppToolsBin::Memory memory;
    writeBytes(memory, {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF});
    memory.Seek(0);
    quint32 word = 0;
    memory.ReadValue(&word);
    EXPECT_EQ(word, 0x12345678u);
    qint16 small = 0;
    memory.ReadValue(&small);
    EXPECT_EQ(small, -1);
    // All 6 bytes are used up by now. ReadValue raises when it can't fill the value, unlike _Read,
    // which returns a short count.
    EXPECT_THROW(memory.ReadValue(&word), CAppException);
    EXPECT_THROW(memory.ReadValue(static_cast<quint32*>(nullptr)), CAppException);
}

TEST(KelFileStream, PositionCountsWhatWasHandedOutNotWhatWasFetched)
{
    ScopedTempDir dir;
    std::vector<unsigned char> content(5000);
    // Since 7 is odd, 256 neighbouring bytes all differ, so a read that is off by a few bytes
    // gives a wrong value.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>(i * 7);
    writeFileBytes(dir / "data.bin", content);
    CAppToolsBin::File file;
    ASSERT_TRUE(file.Open(QString::fromStdString((dir / "data.bin").string()), false));
    std::vector<unsigned char> head(10);
    ASSERT_EQ(file._Read(head.data(), 10), 10u);
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_EQ(file.GetLength(), 5000u);
    // A read across the buffer's end, then a short read at the end.
    std::vector<unsigned char> rest(6000);
    EXPECT_EQ(file._Read(rest.data(), 6000), 4990u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 4990, content.begin() + 10));
    EXPECT_TRUE(file.Eof());
    file.Seek(4096);
    unsigned char byte = 0;
    ASSERT_EQ(file._Read(&byte, 1), 1u);
    EXPECT_EQ(byte, content[4096]);
}

TEST(KelFileStream, OpenCloseAndFaults)
{
    ScopedTempDir dir;
    const QString name = QString::fromStdString((dir / "out.bin").string());
    CAppToolsBin::File file(16);
    unsigned char byte = 0;
    EXPECT_THROW(file._Read(&byte, 1), CAppException);
    // A path that can't be created gives false, while opening a stream that is already open
    // raises.
    EXPECT_FALSE(file.Open(QString::fromStdString((dir / "missing" / "x").string()), true));
    ASSERT_TRUE(file.Open(name, true));
    EXPECT_THROW(file.Open(name, true), CAppException);
    file.Write(QStringLiteral("Hi"));
    EXPECT_THROW(file._Write(nullptr, 1), CAppException);
    // A null pointer is accepted when there is nothing to write, and the file content checked
    // below is not changed by it.
    EXPECT_NO_THROW(file._Write(nullptr, 0));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(readFileBytes(dir / "out.bin"), (std::vector<unsigned char>{'H', 0, 'i', 0, 0, 0}));

    ASSERT_TRUE(file.Open(name, true)); // created anew
    file.Close();
    EXPECT_TRUE(readFileBytes(dir / "out.bin").empty());
}

TEST(KelFileStream, WrittenFileReplacesTheOldOneOnlyWhenClosed)
{
    ScopedTempDir dir;
    const std::filesystem::path path = dir / "config.bin";
    writeFileBytes(path, {'o', 'l', 'd'});
    const QString name = QString::fromStdString(path.string());
    {
        CAppToolsBin::File file;
        ASSERT_TRUE(file.Open(name, true));
        writeBytes(file, {'n', 'e', 'w', '!'});
        EXPECT_EQ(file.GetLength(), 4u);
        EXPECT_EQ(readFileBytes(path), (std::vector<unsigned char>{'o', 'l', 'd'}));
        // Destroyed without Close, as when a save raises half-way.
    }
    EXPECT_EQ(readFileBytes(path), (std::vector<unsigned char>{'o', 'l', 'd'}));
    CAppToolsBin::File file;
    ASSERT_TRUE(file.Open(name, true));
    writeBytes(file, {'n', 'e', 'w', '!'});
    // Drops the pending bytes and returns to position 0. Without it the second write would follow
    // the first and the file would hold 7 bytes.
    file.RemoveAll();
    writeBytes(file, {'n', 'e', 'w'});
    file.Close();
    EXPECT_EQ(readFileBytes(path), (std::vector<unsigned char>{'n', 'e', 'w'}));
    // One directory entry means that neither the abandoned save nor the finished one left another
    // file behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}

TEST(KelFileStream, SeeksInsideTheFetchedBytesAndTracksItsLength)
{
    ScopedTempDir dir;
    std::vector<unsigned char> content(5000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>(i * 13 + 1);
    writeFileBytes(dir / "data.bin", content);
    CAppToolsBin::File reader(64);
    ASSERT_TRUE(reader.Open(QString::fromStdString((dir / "data.bin").string()), false));
    // Inside the fetched window, behind it, before it, and back inside.
    for (quint32 offset : {0u, 40u, 10u, 63u, 100u, 70u, 120u, 4999u, 0u}) {
        reader.Seek(offset);
        EXPECT_EQ(reader.GetPosition(), offset);
        unsigned char byte = 0;
        ASSERT_EQ(reader._Read(&byte, 1), 1u) << offset;
        EXPECT_EQ(byte, content[offset]) << offset;
        EXPECT_EQ(reader.GetPosition(), offset + 1);
    }
    reader.Close();

    const QString name = QString::fromStdString((dir / "written.bin").string());
    CAppToolsBin::File writer;
    ASSERT_TRUE(writer.Open(name, true));
    writeBytes(writer, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Three bytes from offset 2 end at position 5 and lie inside the 10 written ones, so the
    // length must stay 10.
    writer.Seek(2);
    writeBytes(writer, {0xA, 0xB, 0xC}); // overwrites in the middle
    EXPECT_EQ(writer.GetLength(), 10u);
    EXPECT_EQ(writer.GetPosition(), 5u);
    // Without this the next two bytes would replace those at offsets 5 and 6 instead of growing
    // the file to 12.
    writer.SeekToEnd();
    writeBytes(writer, {0xE, 0xF});
    EXPECT_EQ(writer.GetLength(), 12u);
    writer.Close();
    EXPECT_EQ(readFileBytes(dir / "written.bin"),
              (std::vector<unsigned char>{0, 1, 0xA, 0xB, 0xC, 5, 6, 7, 8, 9, 0xE, 0xF}));
}

} // namespace
