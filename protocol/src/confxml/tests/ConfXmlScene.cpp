/*
 * Builds in memory the configuration tree that the writer tests save, and reads and writes files
 * in the link scene's configuration folder. The scene's constructor fills the tree from two tables
 * of paths, and tests then add local slaves and tag targets to it. Values go in through SetNumber
 * and SetText, which share GroupFor to create the groups on the way. TemplateScope changes state
 * that outlives the scene, the resource chain and the data alignment, and puts it back when the
 * scene ends.
 */
#include "ConfXmlScene.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppTools.h"

#include "TextCodec.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <QDir>
#include <QFile>

namespace korvo::test {

namespace {

// The path runs from the root with backslashes between its parts; the last part is the key of the
// value, the ones before it are groups.
struct Key
{
    const char* path;
    quint32 value;
};

// Every number the frame reads, with the shipped defaults.
constexpr Key kChannelNumbers[] = {
    {"CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_CONNECTIONS", 128},
    {"CHANNEL\\GEN_GROUP_GENERAL\\GEN_CURRENT_CONNECTIONS", 3},
    {"CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE", 1},
    {"CHANNEL\\GEN_GROUP_ETHERNET_IP\\FWOPEN_IO", 10000},
    {"CHANNEL\\GEN_GROUP_ETHERNET_IP\\FWOPEN_EM", 5000},
    {"CHANNEL\\GEN_GROUP_ETHERNET_IP\\EM_REQ_TIMEOUT", 9500},
    {"CHANNEL\\GEN_GROUP_ETHERNET_IP\\EM_CONN_RPI", 2000},
    {"CHANNEL\\GEN_GROUP_ETHERNET_IP\\ALLOW_EXP_MESS", 1},
    {"CHANNEL\\GEN_GROUP_USER_DATA\\GEN_USER_DATA1", 7},
    {"CHANNEL\\GEN_GROUP_USER_DATA\\GEN_USER_DATA2", 0x12345678},
    {"TCPIP\\ADDR_MODE", 0},
    {"TCPIP\\ENABLE_QOS", 1},
    {"TCPIP\\MESSAGING_QOS_URGENT", 55},
    {"TCPIP\\MESSAGING_QOS_SCHEDULED", 47},
    {"TCPIP\\MESSAGING_QOS_HIGH", 43},
    {"TCPIP\\MESSAGING_QOS_LOW", 31},
    {"TCPIP\\MESSAGING_QOS_EXPLICIT", 27},
};

struct Text
{
    const char* path;
    const char* text;
};

constexpr Text kChannelTexts[] = {
    {"TCPIP\\GEN_IPADDR", "192.168.1.1"},        {"TCPIP\\GEN_IPMASK", "255.255.255.0"},
    {"TCPIP\\GEN_IPGATEWAY", "192.168.1.254"},   {"TCPIP\\GEN_PRIMARY_DNS", "0.0.0.0"},
    {"TCPIP\\GEN_SECONDARY_DNS", "0.0.0.0"},     {"TCPIP\\GEN_HOST_NAME", "scanner"},
    {"TCPIP\\GEN_DOMAIN_NAME", "plant.example"},
};

// The group at the path's folder, made as needed; the final key in key.
CAppParamGroup* GroupFor(CAppParamGroup* root, const QString& path, QString& key)
{
    QStringList parts = path.split(u'\\');
    // "TCPIP\ADDR_MODE" leaves the group TCPIP and the key ADDR_MODE. A path without a backslash
    // leaves no parts, so the loop does nothing and the value goes straight into the group passed
    // as root.
    key = parts.takeLast();
    CAppParamGroup* group = root;
    for (const QString& part : parts) {
        CAppParamGroup* next = nullptr;
        if (!group->GetAt<CAppParamGroup>(part, next) || !next)
            next = AddGroup(group, part);
        group = next;
    }
    return group;
}

} // namespace

// The new group is handed to its parent and nothing here deletes it; the returned pointer is for
// filling it. Without an alias none is set.
CAppParamGroup* AddGroup(CAppParamGroup* parent, const QString& key, const QString& alias)
{
    auto* group = new CAppParamGroup(key);
    parent->SetAt(key, group);
    if (!alias.isEmpty())
        group->SetAlias(alias);
    return group;
}

// An existing value is removed and a new param put in its place, so a test can change a shipped
// default or call this repeatedly for one key. The param must be in the group before SetValue,
// which finds it by its key.
void SetNumber(CAppParamGroup* root, const QString& path, quint32 value)
{
    QString key;
    CAppParamGroup* group = GroupFor(root, path, key);
    group->RemoveParam(key);
    auto* param = new CAppParamValue(key);
    group->SetAt(key, param);
    group->SetValue(key, value);
}

void SetText(CAppParamGroup* root, const QString& path, const QString& text)
{
    QString key;
    CAppParamGroup* group = GroupFor(root, path, key);
    group->RemoveParam(key);
    auto* param = new CAppParamValue(key);
    group->SetAt(key, param);
    group->SetValue(key, text);
}

TemplateScope::TemplateScope()
{
    // The library's resources, as its load chains them.
    if (CAppTools::ChainedResourceFolder(&korvoProtocolStringTable).isEmpty()) {
        // This branch is also taken when the table is chained without a folder. That state is
        // remembered, and the table is unchained first so that it is not in the chain twice.
        m_wasChained = CAppTools::ChainedStringTables().contains(&korvoProtocolStringTable);
        CAppTools::UnchainModuleResources(&korvoProtocolStringTable);
        CAppTools::ChainModuleResources(&korvoProtocolStringTable, QStringLiteral(":/KORVO_Protocol/html"));
        m_chained = true;
    }
    // Read before it is overwritten, because the destructor has to restore this value.
    m_formerAlignment = GetDataAlignmentValue();
    SetDataAlignment(4);
}

// If the constructor found a resource folder, it left the chain alone and so does this. Otherwise
// the table is taken out, and put back with an empty folder only if it had been chained that way
// before.
TemplateScope::~TemplateScope()
{
    SetDataAlignment(m_formerAlignment);
    if (m_chained) {
        CAppTools::UnchainModuleResources(&korvoProtocolStringTable);
        if (m_wasChained)
            CAppTools::ChainModuleResources(&korvoProtocolStringTable, QString());
    }
}

ConfXmlScene::ConfXmlScene() : m_root(std::make_unique<CAppParamGroup>(QStringLiteral("Configuration")))
{
    m_root->SetKey(QStringLiteral("SYS_ROOT"));
    for (const Key& key : kChannelNumbers)
        SetNumber(m_root.get(), QString::fromLatin1(key.path), key.value);
    for (const Text& text : kChannelTexts)
        SetText(m_root.get(), QString::fromLatin1(text.path), QString::fromLatin1(text.text));
}

// Defined here because the header only declares CAppParamGroup, and the unique_ptr needs the
// complete type to delete the root. The members go in reverse order: templates, tree, then the
// link scene.
ConfXmlScene::~ConfXmlScene() = default;

QString ConfXmlScene::file(const QString& name) const
{
    // Joined without a separator, so this relies on the folder's text ending in one.
    return links.configFolder() + name;
}

// A missing file and an empty one both give an empty array; a test that must tell them apart has
// to ask QFile::exists.
QByteArray ConfXmlScene::read(const QString& name) const
{
    QFile source(file(name));
    return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
}

// An existing file is replaced. A failed open is not reported, so the test notices it only by its
// later checks.
void ConfXmlScene::write(const QString& name, const QByteArray& bytes) const
{
    QFile target(file(name));
    if (target.open(QIODevice::WriteOnly))
        target.write(bytes);
}

QString ConfXmlScene::document() const
{
    const QByteArray bytes = read(QStringLiteral("config.xml"));
    // The size is passed explicitly because UTF-16LE text is full of zero bytes: a view measured
    // up to the first zero would end after one ASCII character.
    return QString::fromStdU16String(
        korvo::textcodec::fromUtf16LittleEndian(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

CAppParamGroup* ConfXmlScene::addLocalSlave(const QString& key, quint32 number, quint32 connectionId,
                                            quint32 storedId)
{
    CAppParamGroup* slave = AddGroup(m_root.get(), key, QStringLiteral("SLAVE_EIP"));
    SetNumber(slave, QStringLiteral("NEXILANE NUMBER"), number);
    SetNumber(slave, QStringLiteral("EQUIPMENT STATE"), 1);
    SetNumber(slave, QStringLiteral("GEN_CONN_ID"), connectionId);
    // The id as it was before the save, which the writer replaces; tests pass odd values here to
    // see the renumbering.
    SetNumber(slave, QStringLiteral("LOCAL_SLAVE_ID"), storedId);
    SetNumber(slave, QStringLiteral("CONFIGURE_HEARTBEAT"), 1);
    // Each row is kind, instance and size for ASSY_0 to ASSY_4. The third, {3, 101, 4}, becomes
    // ASSY_2 and is written as instance 101 with size 4.
    const quint32 kinds[][3] = {{1, 102, 10}, {2, 100, 2}, {3, 101, 4}, {4, 199, 0}, {5, 198, 0}};
    for (int i = 0; i < 5; ++i) {
        CAppParamGroup* assembly = AddGroup(slave, QStringLiteral("ASSY_%1").arg(i));
        SetNumber(assembly, QStringLiteral("LINK_IO_ASSY_TYPE"), kinds[i][0]);
        SetNumber(assembly, QStringLiteral("LINK_IO_ASSY_INSTANCE"), kinds[i][1]);
        SetNumber(assembly, QStringLiteral("LINK_IO_ASSY_SIZE"), kinds[i][2]);
    }
    return slave;
}

CAppParamGroup* ConfXmlScene::addTagTarget(const QString& key, quint32 number, quint32 connectionId,
                                           const QString& name, quint32 size)
{
    return AddTagTarget(m_root.get(), key, number, connectionId, name, size);
}

CAppParamGroup* AddTagTarget(CAppParamGroup* root, const QString& key, quint32 number, quint32 connectionId,
                             const QString& name, quint32 size)
{
    CAppParamGroup* tag = AddGroup(root, key, QStringLiteral("TARGET_CLASS_1_TAG"));
    SetNumber(tag, QStringLiteral("NEXILANE NUMBER"), number);
    SetNumber(tag, QStringLiteral("EQUIPMENT STATE"), 1);
    SetNumber(tag, QStringLiteral("GEN_CONN_ID"), connectionId);
    SetNumber(tag, QStringLiteral("LOCAL_SLAVE_ID"), 0);
    SetText(tag, QStringLiteral("TAG_NAME"), name);
    SetNumber(tag, QStringLiteral("TAG_SIZE"), size);
    return tag;
}

QByteArray Utf16Bytes(const QString& text)
{
    return QByteArray::fromStdString(korvo::textcodec::utf16LittleEndian(text.toStdU16String()));
}

} // namespace korvo::test
