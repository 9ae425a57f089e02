/*
 * Builds the world in which the configuration tests run: an opened library and configuration link,
 * fixed board and channel numbers, and a folder whose files can be written and compared. The
 * constructor sets process-wide state and the destructor clears part of it again, so two scenes
 * should not be alive at once. The free functions build parameter trees node by node, and
 * OlderFileBytes() turns such a tree into the bytes of an older file. A test usually builds a
 * tree, stores it in the scene's folder, lets a rule from the scene load it, and reads the result
 * by path.
 */
#include "UserConfigScene.h"

#include "KelTestStreamBin.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"
#include "CAppToolsXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvo::test {

namespace {

// The source folder is compiled in, so the tests find their data from any working directory.
QString fixtures()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/config/tests/data/xml/");
}

// Reads four bytes, lowest first: 2C 01 00 00 gives 0x12C = 300. The cast to unsigned char keeps a
// byte from 0x80 up from being sign-extended over the higher bits. The caller makes sure that
// offset + 4 lies within the data.
quint32 wordAt(const QByteArray& bytes, qsizetype offset)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

} // namespace

UserConfigScene::UserConfigScene()
{
    CAppToolsXML::SetPath(fixtures());
    SetHardwareCustom(nullptr);
    links.open(links.library(), links.libraryTree, 0, QStringLiteral("lib_user"));
    links.open(links.config(), links.configTree, 0, QStringLiteral("cfg_user"));
    // Board 2 and channel 3 give the suffix ".23" that the tests write into their file names;
    // change them together.
    SetBoardNumber(2);
    SetChannelNumber(3);
    SetBoardType(1);
}

UserConfigScene::~UserConfigScene()
{
    // The trees' node records belong to the links' nodes until their items go.
    for (CBaseLnkConfig* link : {links.config(), links.library()})
        if (link)
            link->GetTreeViewNode().RemoveAll();
    SetHardwareCustom(nullptr);
    // The call is made for its effect of emptying the holder. Its exception must end here, since
    // one that leaves a destructor ends the program.
    try {
        SetDisplayOption(nullptr); // empties the holder, then refuses the null group
    } catch (...) {
    }
}

CBaseLnkConfig* UserConfigScene::config() const
{
    return links.config();
}

CAppParamGroup* UserConfigScene::root() const
{
    return config()->GetRootGroup();
}

CAppParam* UserConfigScene::at(const QString& path) const
{
    return links.at(config(), path);
}

// The rule refers to the scene's link and resources, so it must not outlive the scene.
std::unique_ptr<CUserRuleLoadSave> UserConfigScene::makeRule() const
{
    auto rule = std::make_unique<CUserRuleLoadSave>();
    rule->SetLink(config());
    rule->SetResources(config()->GetResources());
    return rule;
}

QString UserConfigScene::folder() const
{
    return links.configFolder();
}

QString UserConfigScene::file(const QString& name) const
{
    return folder() + name;
}

// Folders are listed with a fixed text in place of their content, so a stray folder changes the
// map too. Hidden entries are not listed.
QMap<QString, QByteArray> UserConfigScene::folderBytes() const
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder());
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        files.insert(entry.fileName(), entry.isDir() ? QByteArray("<folder>") : ReadFile(entry.filePath()));
    return files;
}

CAppParamGroup* AddGroup(CAppParamGroup* parent, const QString& key, const QString& alias)
{
    auto* group = new CAppParamGroup(key);
    parent->SetAt(key, group);
    if (!alias.isEmpty())
        group->SetAlias(alias);
    return group;
}

// The type comes first, because both bounds and the default are converted to it before they are
// set. The value is set last, when the range is already in place.
CAppParamNumeric* AddNumeric(CAppParamGroup* parent, const QString& key, double value, double minimum,
                             double maximum, unsigned type)
{
    auto* numeric = new CAppParamNumeric(key);
    numeric->SetType(type);
    parent->SetAt(key, numeric);
    CAppVariant converted;
    for (auto [set, number] : {std::pair{&CAppParamNumeric::SetMinValue, minimum},
                               std::pair{&CAppParamNumeric::SetMaxValue, maximum},
                               std::pair{&CAppParamNumeric::SetDefaultValue, value}}) {
        CAppVariant variant(number);
        variant.ChangeType(static_cast<quint16>(type));
        (numeric->*set)(variant);
    }
    numeric->SetVariant(CAppVariant(value));
    return numeric;
}

CAppParam* AddText(CAppParamGroup* parent, const QString& key, const QString& text)
{
    auto* value = new CAppParamValue(key);
    value->SetVariant(CAppVariant(text));
    // Returns the node as the parent hands it back, so a caller can go on with it, for example to
    // change its flags.
    return parent->SetAt(key, value);
}

CAppParam* AddUnsigned(CAppParamGroup* parent, const QString& key, quint32 number)
{
    auto* value = new CAppParamValue(key);
    value->SetVariant(CAppVariant(number));
    return parent->SetAt(key, value);
}

bool SetModuleAddress(CAppParamGroup* root, quint32 hostOrder)
{
    CAppParamGroup* tcpip = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(QStringLiteral("TCPIP"), tcpip) || !tcpip)
        return false;
    // An address already there may be a node of another kind, so it is replaced rather than
    // changed.
    tcpip->RemoveParam(QStringLiteral("GEN_IPADDR"));
    auto* address = new CAppParamAddress(QStringLiteral("GEN_IPADDR"));
    address->SetPartNumber(4);
    // The highest byte goes first: for 0x01020304 the shifts 24, 16, 8 and 0 give 1, 2, 3 and 4.
    for (int i = 0; i < 4; ++i)
        address->GetData()[i] = char((hostOrder >> (24 - 8 * i)) & 0xFF);
    tcpip->SetAt(QStringLiteral("GEN_IPADDR"), address);
    return true;
}

std::unique_ptr<CAppParamGroup> MakeChannelRoot(bool marked)
{
    auto root = std::make_unique<CAppParamGroup>(QStringLiteral("Configuration"));
    root->SetKey(QStringLiteral("SYS_ROOT"));
    root->SetAlias(QStringLiteral("USER_CONFIG"));
    CAppParamGroup* channel = AddGroup(root.get(), QStringLiteral("CHANNEL"), QStringLiteral("USER_CHANNEL"));
    CAppParamGroup* general = AddGroup(channel, QStringLiteral("GEN_GROUP_GENERAL"));
    AddNumeric(general, QStringLiteral("GEN_MAX_CONNECTIONS"), 10, 0, 0, 19);
    // The mark is a node without a value; its presence alone is what the tests look for.
    if (marked)
        channel->SetAt(QStringLiteral("GEN_CONFIG_WITH_2RPI"), new CAppParamValue);
    return root;
}

// The stream's sections follow one another and the name table comes last:
// only its bytes (and its end) change.
QByteArray OlderFileBytes(CAppParamGroup* tree)
{
    const QByteArray current = kelTreeBytes(tree);
    qsizetype section = 0;
    // A section starts with the offset of the next one, followed by its id, in a header of 12
    // bytes. The size test keeps both reads inside the data.
    while (section + 12 <= current.size() && wordAt(current, section + 4) != CAppStreamBin::ID_STRING_SECTION)
        section = qsizetype(wordAt(current, section));
    QStringList names;
    for (qsizetype at = section + 12; at + 1 < current.size(); at += 2) {
        QString name;
        // Collects one name up to its two zero bytes, which the outer step then skips: 61 00 62 00
        // 00 00 gives "ab". Only the low byte is kept, so the tree's texts must stay at or below
        // U+00FF.
        for (; at + 1 < current.size() && (current.at(at) != '\0' || current.at(at + 1) != '\0'); at += 2)
            name += QChar(char16_t(static_cast<unsigned char>(current.at(at))));
        names.append(name);
    }
    KelElementWriter writer;
    // The bytes before the name table are taken over unchanged, so the offsets in them still hold.
    writer.Bytes(current.left(section));
    writer.Names(names, true);
    return writer.Data();
}

// Replaces the content of an existing file. The folder must exist: a file that cannot be opened is
// passed over without a message.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A file that cannot be opened reads as empty, so a comparison proves that a file exists only if
// the expected bytes are not empty.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace korvo::test
