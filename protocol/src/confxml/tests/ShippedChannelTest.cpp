// The shipped configuration description, as a new channel opens it, is
// saved through the configuration output: config.xml well-formed, the
// binary's header, size and checksum right.
#include "ConfXmlScene.h"

#include "CWriteXML.h"

#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppToolsXML.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using namespace korvo::test;

quint32 WordAt(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

TEST(ShippedChannel, ANewChannelOfTheShippedDescriptionIsWrittenAndConverted)
{
    ConfXmlScene scene;
    CAppToolsXML::SetPath(QStringLiteral(KORVO_SOURCE_DIR "/resources/KORVO_Protocol/xml/"));
    ASSERT_TRUE(scene.links.open(scene.links.config(), scene.links.configTree, 0, QStringLiteral("cfg_tcp")))
        << scene.links.lastError.toStdString();
    CAppParamGroup* root = scene.links.config()->GetRootGroup();
    ASSERT_NE(root, nullptr);
    CWriteXML writer;
    writer.SetRoot(root);
    ASSERT_EQ(writer.WriteXML(), 1) << scene.links.sink.messages.join(u'\n').toStdString();
    // Addresses as the configuration shows them, each part padded.
    EXPECT_TRUE(writer.Output().contains(QStringLiteral("szIPAddress=\"192.168.  1.  1\"")));
    EXPECT_EQ(XmlLintVerdict(scene.read(QStringLiteral("config.xml"))), QString());
    const QByteArray binary = scene.read(QStringLiteral("EipConfData.BIN"));
    ASSERT_GE(binary.size(), 86);
    EXPECT_EQ(WordAt(binary, 0, 2), 0x300u);
    EXPECT_EQ(WordAt(binary, 12, 4), quint32(binary.size()));
    EXPECT_EQ(WordAt(binary, 8, 4), quint32(crc32(0, reinterpret_cast<const Bytef*>(binary.constData()) + 32,
                                                  uInt(binary.size() - 32))));
}

} // namespace
