/*
 * Builds the path of the module's configuration file and reads its version and identifier from the
 * header block. Both outputs start as the no-value constants and are overwritten together after
 * the last check, so a failure at any step leaves both at those constants.
 */
#include "BaseConfDataFile.h"

#include "BaseFolders.h"

#include "wire/ByteReader.h"

#include <QFile>

namespace {

// The header block the module reads first; a shorter file is no
// configuration of the module.
constexpr qint64 kConfDataHeaderBytes = 32;
constexpr size_t kConfDataIdentifierOffset = 8;

} // namespace

void GetConfDataFileName(QString& text)
{
    text = QStringLiteral("EipConfData.BIN");
}

void GetConfDataFilePath(QString& text)
{
    QString name;
    GetConfDataFileName(name);
    text = JoinFolder(GetConfigPath(), name);
}

void ReadConfDataHeader(const QByteArray& path, quint32& identifier, quint16& version)
{
    identifier = kNoConfDataIdentifier;
    version = kNoConfDataVersion;
    QFile file(QFile::decodeName(path));
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray header = file.read(kConfDataHeaderBytes);
    if (header.size() != kConfDataHeaderBytes)
        return;
    korvo::wire::ByteReader reader(header.constData(), size_t(header.size()));
    const quint16 fileVersion = reader.u16le();
    // The version used bytes 0 and 1, so 8 - 2 = 6 bytes are skipped to reach byte 8.
    reader.skip(kConfDataIdentifierOffset - sizeof(quint16));
    const quint32 fileIdentifier = reader.u32le();
    if (!reader.ok())
        return;
    version = fileVersion;
    identifier = fileIdentifier;
}
