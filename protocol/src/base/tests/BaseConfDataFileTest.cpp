// The module's binary configuration file: its name, its path in the
// configuration folder and the two header values read from its bytes.
#include "BaseConfDataFile.h"

#include "BaseFolders.h"

#include "SettingsSandbox.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using korvo::test::SettingsSandbox;

// Version 0x0300 at byte 0, identifier 0x12345678 at byte 8, little-endian;
// the other bytes say which offsets must not be read.
const unsigned char kConfDataHeader[32] = {
    0x00, 0x03, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x78, 0x56, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE,
    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
};

// Up to 32 bytes the header is cut, beyond that it is padded with 0x11: 4096 gives the header and
// 4064 filler bytes, 31 drops only the last header byte.
QByteArray ConfDataBytes(int size)
{
    QByteArray bytes(reinterpret_cast<const char*>(kConfDataHeader), sizeof(kConfDataHeader));
    return size <= bytes.size() ? bytes.left(size) : bytes + QByteArray(size - bytes.size(), '\x11');
}

TEST(ConfDataFile, TheHeaderIsReadFromExactly32Bytes)
{
    SettingsSandbox sandbox;
    const QString path = sandbox.root() + QStringLiteral("/EipConfData.BIN");
    struct Case
    {
        int size; // -1: no file
        quint32 identifier;
        quint16 version;
    };
    // The 31-byte file still holds both values in full, yet neither may be taken from it: the
    // header counts only when all 32 bytes are there.
    const Case cases[] = {
        {32, 0x12345678u, 0x0300}, {4096, 0x12345678u, 0x0300}, {31, 0xFFFFFFFFu, 0xFFFF},
        {0, 0xFFFFFFFFu, 0xFFFF},  {-1, 0xFFFFFFFFu, 0xFFFF},
    };
    for (const Case& check : cases) {
        // Clears the file of the previous case; without this the -1 case would find the empty file
        // of the case before it.
        QFile::remove(path);
        if (check.size >= 0) {
            // The file object ends with this block, which closes it and writes its bytes out
            // before the header is read.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ConfDataBytes(check.size));
        }
        // The 7 matches no expected value, so the checks also show that both outputs are written
        // when reading fails.
        quint32 identifier = 7;
        quint16 version = 7;
        ReadConfDataHeader(QFile::encodeName(path), identifier, version);
        EXPECT_EQ(identifier, check.identifier) << check.size;
        EXPECT_EQ(version, check.version) << check.size;
    }
    quint32 identifier = 7;
    quint16 version = 7;
    ReadConfDataHeader(QByteArray(), identifier, version);
    EXPECT_EQ(identifier, kNoConfDataIdentifier);
    EXPECT_EQ(version, kNoConfDataVersion);
}

TEST(ConfDataFile, ItsPathHasOneSeparatorBeforeTheName)
{
    SettingsSandbox sandbox;
    QString name;
    GetConfDataFileName(name);
    EXPECT_EQ(name, QStringLiteral("EipConfData.BIN"));
    // The setting has to be on disk before InitFolders, which takes the configuration folder from
    // it.
    sandbox.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
    InitFolders();
    // The folder already ends in a separator, so a path built with another one would fail the
    // comparison below.
    ASSERT_TRUE(GetConfigPath().endsWith(u'/'));
    QString path;
    GetConfDataFilePath(path);
    EXPECT_EQ(path, sandbox.configFolder() + QStringLiteral("/CONFIG01/EipConfData.BIN"));
}

} // namespace
