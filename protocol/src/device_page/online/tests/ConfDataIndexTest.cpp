// The connection index of the module's configuration file over fixtures
// laid out part by part (each read of the reader is a part of the fixture),
// the file cut at every length, and the edge cases of its records.

#include "ConfDataIndex.h"

#include "BaseHostMessages.h"

#include "QtTextPrinters.h"
#include "TestSupport.h"

#include "wire/ByteWriter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A file written part by part; every part the reader reads whole is noted
// with its end and the name that its error message gives.
class ConfFile
{
public:
    struct Read
    {
        size_t end;
        QString message; // 11664 or 11665 with the part's name, %s for the path
    };
    struct Connection
    {
        quint16 id;
        quint16 value;
        quint8 pathWords = 2;
        quint16 config1 = 3;
        quint8 nameChars = 2;
        quint16 config2 = 1;
    };
    struct Assembly
    {
        quint8 kind;
        quint16 id;
        quint16 value;
    };

    ConfFile(const std::vector<Connection>& connections, const std::vector<Assembly>& assemblies)
    {
        // The general header; the EIP header right after it.
        record(32, u"ST_GENERAL_HEADER", [](korvo::wire::ByteWriter& out) {
            out.u16le(0x0300);
            out.zeros(6);
            out.u32le(0x11223344);
            out.zeros(12);
            out.u32le(32);
            out.zeros(4);
        });
        // One byte between the EIP header and the connection table: the
        // table is not aligned.
        record(32, u"ST_EIP_HEADER", [&](korvo::wire::ByteWriter& out) {
            out.zeros(4);
            out.u16le(quint16(connections.size()));
            out.u16le(quint16(assemblies.size()));
            out.zeros(10);
            out.u32le(65);
            out.zeros(10);
        });
        filler(1);
        for (const Connection& c : connections)
            connection(c);
        for (const Assembly& a : assemblies)
            record(16, u"ST_EIP_ASSEMBLY", [&](korvo::wire::ByteWriter& out) {
                out.zeros(2);
                out.u8(a.kind);
                out.zeros(7);
                out.u16le(a.id);
                out.u16le(a.value);
                out.zeros(2);
            });
    }

    std::vector<quint8> bytes;
    std::vector<Read> reads;

private:
    template <typename Writer> void part(size_t size, const QString& message, Writer write)
    {
        korvo::wire::ByteWriter out(bytes);
        write(out);
        EXPECT_EQ(out.size(), size);
        reads.push_back({bytes.size(), message});
    }
    template <typename Writer> void record(size_t size, const char16_t* name, Writer write)
    {
        part(size, KelFormat(ProtocolString(11664), QString::fromUtf16(name), QStringLiteral("%s")), write);
    }
    template <typename Writer> void connectionPart(size_t size, const char16_t* name, Writer write)
    {
        part(size, KelFormat(ProtocolString(11665), QString::fromUtf16(name), QStringLiteral("%s")), write);
    }
    void filler(size_t count) { bytes.insert(bytes.end(), count, 0xEE); }

    void connection(const Connection& c)
    {
        record(30, u"ST_EIP_CONNECTION", [&](korvo::wire::ByteWriter& out) {
            out.zeros(28);
            out.u8(c.pathWords);
            out.u8(0);
        });
        filler(2u * c.pathWords);
        connectionPart(2, u"wConfig1DataSize", [&](korvo::wire::ByteWriter& out) { out.u16le(c.config1); });
        filler(c.config1);
        connectionPart(1, u"byConnectionNameSize",
                       [&](korvo::wire::ByteWriter& out) { out.u8(c.nameChars); });
        filler(2u * c.nameChars + 5);
        connectionPart(18, u"stImpDefinedData", [&](korvo::wire::ByteWriter& out) {
            out.u16le(c.id);
            out.zeros(8);
            out.u16le(c.value);
            out.zeros(6);
        });
        connectionPart(2, u"wConfig2DataSize", [&](korvo::wire::ByteWriter& out) { out.u16le(c.config2); });
        filler(size_t(c.config2) + 88);
    }
};

class ConfDataIndexTest : public ::testing::Test
{
protected:
    QString write(const std::vector<quint8>& bytes, size_t length)
    {
        const QString path = QString::fromStdString((folder / "EipConfData.BIN").string());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(length));
        return path;
    }
    korvo::test::ScopedTempDir folder;
};

const std::vector<ConfFile::Connection> kThreeConnections = {
    {5, 0x0102}, {7, 0x0203, 0, 0, 0, 0}, {9, 0x0304, 3, 10, 12, 300}};

TEST_F(ConfDataIndexTest, ThreeConnectionsAndTheirAssemblies)
{
    const ConfFile fixture(kThreeConnections, {{1, 9, 0x7777}, {2, 5, 0x0909}, {2, 40, 0x4040}});
    // The fixture byte for byte where the reader looks.
    ASSERT_EQ(fixture.bytes.size(), 65u + (30 + 4 + 2 + 3 + 1 + 9 + 18 + 2 + 89) +
                                        (30 + 2 + 1 + 5 + 18 + 2 + 88) +
                                        (30 + 6 + 2 + 10 + 1 + 29 + 18 + 2 + 388) + 3 * 16);
    EXPECT_EQ(fixture.bytes[32 + 18], 65);
    EXPECT_EQ(fixture.bytes[65 + 28], 2);
    ConfDataIndex index;
    QString message;
    ASSERT_TRUE(ReadConfDataIndex(write(fixture.bytes, fixture.bytes.size()), index, message))
        << message.toStdString();
    EXPECT_EQ(index, (ConfDataIndex{{5, 0x0909}, {7, 0x0203}, {9, 0x0304}, {40, 0x4040}}))
        << "kind 1 adds nothing; kind 2 with id 5 replaces connection 5";
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(ConfDataIndexTest, AFileCutAtEveryLengthNamesThePartBeingRead)
{
    const ConfFile fixture(kThreeConnections, {{2, 12, 1}, {1, 13, 2}});
    for (size_t length = 0; length < fixture.bytes.size(); ++length) {
        const QString path = write(fixture.bytes, length);
        ConfDataIndex index;
        QString message;
        ASSERT_FALSE(ReadConfDataIndex(path, index, message)) << length;
        size_t expected = 0;
        while (fixture.reads[expected].end <= length)
            ++expected;
        ASSERT_EQ(message, KelFormat(fixture.reads[expected].message, path)) << length;
    }
}

TEST_F(ConfDataIndexTest, EdgeCasesOfTheFile)
{
    ConfDataIndex index;
    QString message;
    const QString missing = QString::fromStdString((folder / "none" / "EipConfData.BIN").string());
    EXPECT_FALSE(ReadConfDataIndex(missing, index, message));
    EXPECT_EQ(message, QStringLiteral("Cannot open ") + missing);

    const ConfFile full(kThreeConnections, {});
    const QString header = write(full.bytes, 32);
    EXPECT_FALSE(ReadConfDataIndex(header, index, message));
    EXPECT_EQ(message, QStringLiteral("Error reading ST_EIP_HEADER in ") + header);

    const ConfFile empty({}, {});
    ASSERT_EQ(empty.bytes.size(), 65u);
    EXPECT_TRUE(ReadConfDataIndex(write(empty.bytes, empty.bytes.size()), index, message));
    EXPECT_TRUE(index.isEmpty());

    // Cut inside the name of the last connection: the skip passes the end,
    // the next read names its part.
    const ConfFile one({{5, 0x0102}}, {});
    const QString cut = write(one.bytes, 65 + 30 + 4 + 2 + 3 + 1 + 2);
    EXPECT_FALSE(ReadConfDataIndex(cut, index, message));
    EXPECT_EQ(message, QStringLiteral("Error reading stImpDefinedData of a connection in ") + cut);

    // An EIP header offset far beyond the end of the file.
    std::vector<quint8> far = empty.bytes;
    far[24] = 0xFF;
    far[27] = 0xFF;
    const QString farPath = write(far, far.size());
    EXPECT_FALSE(ReadConfDataIndex(farPath, index, message));
    EXPECT_EQ(message, QStringLiteral("Error reading ST_EIP_HEADER in ") + farPath);
}

} // namespace
