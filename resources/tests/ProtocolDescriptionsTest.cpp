// The protocol library's descriptions as the links load them: each file is
// well formed, loads into fresh resources with every check passing and
// nothing in the developer log, and holds every key the program reads, with
// its class, shown value and flags.

#include "ProtocolDescriptions.h"
#include "ShippedFiles.h"

#include "CAppException.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppStreamXML.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace korvo::shipped {
namespace {

// The cases load descriptions, mostly through loadLink, and compare what findInLink returns with
// literals, a table of required keys or the hardware file. A case that loads creates
// DescriptionFolders first, because the loader's folders must be set before the first load and
// stay set during it. Links are local to a case, so parameter pointers taken from them are valid
// only until it ends. ASSERT guards whatever a later line dereferences or indexes, while EXPECT
// lets the remaining checks report as well.
std::string text(const QString& value)
{
    return value.toStdString();
}

// The load of a description, or the loader's message when it raises.
LoadedLink loadOrFail(const QString& name, QString& failure)
{
    // Only CAppException is turned into a message; another exception type leaves the function and
    // fails the test through GoogleTest. After a caught error the returned link is empty, so its
    // root is null and the caller's tree check fails as well.
    try {
        return loadLink(name);
    } catch (const CAppException& error) {
        failure = error.GetMessageW();
    }
    return LoadedLink();
}

TEST(ProtocolDescriptions, XmllintAcceptsEveryFile)
{
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    // The schema comes first, followed by the five descriptions from the source folder, so this
    // case needs neither the loader nor DescriptionFolders.
    QStringList files{resourcesFolder() + QStringLiteral("/KORVO_Protocol/program/KORVO_schDescription.xdr")};
    for (const QString& name : protocolDescriptionNames())
        files.append(protocolSourceFolder() + name + QStringLiteral(".xml"));
    for (const QString& file : files) {
        // With --noout alone xmllint parses the file and prints no document. It checks that the
        // file is well formed and does not validate it against a schema.
        ToolRun run = runXmllint({QStringLiteral("--noout"), file});
        EXPECT_EQ(run.exitCode, 0) << text(file) << ": " << text(run.output);
    }
}

TEST(ProtocolDescriptions, EachLoadsIntoFreshResourcesWithoutALogLine)
{
    DescriptionFolders folders;
    for (const QString& name : {QStringLiteral("Protocol"), QStringLiteral("cfg_tcp"),
                                QStringLiteral("net_tcp"), QStringLiteral("lib_tcp")}) {
        // The log belongs to the whole process and may already hold lines from earlier loads, so
        // only growth during this load counts.
        const qsizetype before = developerLogLines().size();
        QString failure;
        LoadedLink link = loadOrFail(name, failure);
        EXPECT_TRUE(failure.isEmpty()) << text(name) << ": " << text(failure);
        EXPECT_TRUE(link.root) << text(name) << " gave no tree";
        // loadLink fills the display options for this name alone; for the other three they stay
        // null.
        if (name == QLatin1String("cfg_tcp")) {
            EXPECT_TRUE(link.displayOptions) << "the display options gave no tree";
        }
        const QStringList after = developerLogLines();
        // With 12 lines before and 14 after, mid(12) puts just the two new lines into the message.
        EXPECT_EQ(after.size(), before) << text(name) << " logged: " << text(after.mid(before).join(u'|'));
    }
}

TEST(ProtocolDescriptions, TheDisplayOptionsLoadOnTheirOwn)
{
    DescriptionFolders folders;
    CAppResources resources;
    resources.Init();
    // Declared after the resources so that it is destroyed before them, the same order LoadedLink
    // keeps.
    std::unique_ptr<CAppParamGroup> options;
    ASSERT_NO_THROW(options.reset(
        CAppStreamXML::Load(QStringLiteral("DisplayOption"), &resources, QStringLiteral("SYS_ROOT"))));
    EXPECT_TRUE(options);
}

// One row of the required-key table. The path uses the forms findInLink accepts, and a shown value
// of "-" means that the value is not compared.
struct RequiredKey
{
    QString file;
    QString path;
    QString className;
    QString shown;
    quint32 flags = 0;
};

std::vector<RequiredKey> requiredKeys()
{
    std::vector<RequiredKey> keys;
    for (const QString& line : tableLines(testDataFolder() + QStringLiteral("/protocol-required-keys.tsv"))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Splitting keeps empty fields, so a row with an empty shown value still has five. Rows
        // with any other number of fields are left out.
        if (fields.size() != 5)
            continue;
        // The order of the columns is the order of the struct's members. Flags are read as a
        // decimal number.
        keys.push_back({fields[0], fields[1], fields[2], fields[3], fields[4].toUInt()});
    }
    return keys;
}

TEST(ProtocolDescriptions, EveryRequiredKeyIsThereWithItsClassValueAndFlags)
{
    const std::vector<RequiredKey> keys = requiredKeys();
    // Without this check an unreadable table would give no rows, and the loop below would pass
    // without testing anything.
    ASSERT_FALSE(keys.empty()) << "the required-key table is missing or empty";
    DescriptionFolders folders;
    // Each description is loaded once and shared by all of its rows. The map owns the links, so
    // the parameters found in them stay valid throughout the loop.
    std::map<QString, LoadedLink> links;
    for (const QString& name : {QStringLiteral("Protocol"), QStringLiteral("cfg_tcp"),
                                QStringLiteral("net_tcp"), QStringLiteral("lib_tcp")})
        links.emplace(name, loadLink(name));
    for (const RequiredKey& key : keys) {
        SCOPED_TRACE(text(key.file + u' ' + key.path));
        // Stops the test before links.at would throw for a name that was not loaded.
        ASSERT_TRUE(links.count(key.file)) << "unknown description in the table";
        CAppParam* param = findInLink(links.at(key.file), key.path);
        ASSERT_NE(param, nullptr) << "missing";
        EXPECT_EQ(text(param->GetClassName()), text(key.className));
        if (key.shown != QLatin1String("-")) {
            EXPECT_EQ(text(param->GetFmtValue()), text(key.shown));
        }
        // The whole flag word is compared, so an extra flag fails just as a missing one does.
        EXPECT_EQ(param->GetFlags(), key.flags);
    }
}

// The entries of a single enumeration as value and text.
std::vector<std::pair<quint32, QString>> entriesOf(CAppParam* param)
{
    std::vector<std::pair<quint32, QString>> entries;
    // A null parameter and one of another class both end up as null here and give an empty list,
    // which the callers' comparisons or size checks then report.
    auto* enumeration = dynamic_cast<CAppParamEnumSingle*>(param);
    if (!enumeration)
        return entries;
    for (unsigned i = 0; i < enumeration->GetCount(); ++i) {
        quint32 value = 0;
        QString entry;
        enumeration->GetEntry(i, value, entry);
        entries.emplace_back(value, entry);
    }
    return entries;
}

TEST(ProtocolDescriptions, ConnectionEnumerationsHoldTheValuesTheCodeReads)
{
    DescriptionFolders folders;
    LoadedLink link = loadLink(QStringLiteral("cfg_tcp"));
    // Trigger values as the connection builder writes them.
    using Entries = std::vector<std::pair<quint32, QString>>;
    // Comparing whole vectors checks the number of entries, their order, their values and their
    // texts at once.
    EXPECT_EQ(entriesOf(findInLink(link, QStringLiteral("SYS_CONST\\CONN_TEMP\\GEN_INPUT_TRIGGER"))),
              (Entries{{1, QStringLiteral("Cyclic")},
                       {2, QStringLiteral("Change of State")},
                       {4, QStringLiteral("Application")}}));
    // The multiplier's texts are "x" and the factor 4 * 2^code, which the
    // time-out adjustment parses.
    Entries multipliers =
        entriesOf(findInLink(link, QStringLiteral("SYS_CONST\\CONN_TEMP\\GEN_TIMEOUT_MULT")));
    // The size has to be certain before the loop indexes the vector.
    ASSERT_EQ(multipliers.size(), 8u);
    // Code 0 must read "x4", code 3 "x32" and code 7 "x512", each step doubling the factor.
    for (quint32 code = 0; code < 8; ++code)
        EXPECT_EQ(multipliers[code], std::make_pair(code, QStringLiteral("x%1").arg(4u << code)));
    // Values 0 to 7 of the identity object's extended status, then one
    // entry of its own for vendor-specific values.
    Entries status = entriesOf(findInLink(link, QStringLiteral("SYS_CONST\\MODULE_INFO\\EXT_DEVICE_STATUS")));
    // Nine entries are the values 0 to 7 and the additional entry, which must have value 8. Only
    // the values are compared, not the texts.
    ASSERT_EQ(status.size(), 9u);
    for (quint32 value = 0; value < 9; ++value)
        EXPECT_EQ(status[value].first, value);
    Entries modes = entriesOf(findInLink(link, QStringLiteral("SYS_ROOT\\TCPIP\\ADDR_MODE")));
    ASSERT_EQ(modes.size(), 3u);
    for (quint32 value = 0; value < 3; ++value)
        EXPECT_EQ(modes[value].first, value);
}

TEST(ProtocolDescriptions, SizesStayWithinTheLargestConnection)
{
    DescriptionFolders folders;
    LoadedLink link = loadLink(QStringLiteral("cfg_tcp"));
    for (const char* key : {"GEN_INPUT_SIZE", "GEN_OUTPUT_SIZE"}) {
        // The cast also checks the class: a missing key and a parameter that is not numeric both
        // give null.
        auto* size = dynamic_cast<CAppParamNumeric*>(
            findInLink(link, QStringLiteral("SYS_CONST\\CONN_TEMP\\") + QString::fromUtf8(key)));
        ASSERT_NE(size, nullptr) << key;
        // The maximum is compared as text, so its formatting has to match exactly as well.
        EXPECT_EQ(size->GetMaxValue().ToString(), QStringLiteral("1444")) << key;
    }
}

TEST(ProtocolDescriptions, IconListsCoverEveryState)
{
    DescriptionFolders folders;
    LoadedLink configuration = loadLink(QStringLiteral("cfg_tcp"));
    LoadedLink network = loadLink(QStringLiteral("net_tcp"));
    // Each row names the link to search, the path of the icon list, the rule name expected there
    // and the smallest acceptable number of entries. The pointers refer to the two links above,
    // which have to outlive the table.
    const struct
    {
        LoadedLink* link;
        const char* path;
        const char* rule;
        unsigned least;
    } lists[] = {
        {&configuration, "GRP_MODULE\\SYS_ICON_RULE", "Rule Module Icon", 7},
        {&configuration, "EQUIPMENT_PROFILE_EIP\\SYS_ICON_RULE", "Rule Equipment Icon Diag", 6},
        {&configuration, "SLAVE_EIP\\SYS_ICON_RULE", "Rule Equipment Icon Diag", 6},
        {&configuration, "TARGET_CLASS_1_TAG\\SYS_ICON_RULE", "Rule Equipment Icon Diag", 6},
        {&network, "NETEQUIP\\SYS_ICON_RULE", "Rule Net Equipment Icon", 3},
    };
    for (const auto& list : lists) {
        auto* icons = dynamic_cast<CAppParamListKey*>(findInLink(*list.link, QString::fromUtf8(list.path)));
        ASSERT_NE(icons, nullptr) << list.path;
        EXPECT_EQ(text(icons->GetName()), list.rule) << list.path;
        // This is a lower bound, so a list may gain entries without a change to the table.
        EXPECT_GE(icons->GetCount(), list.least) << list.path;
    }
}

TEST(ProtocolDescriptions, NetworkTemplatesAreHiddenSoTheyNeverCountAsDevices)
{
    DescriptionFolders folders;
    LoadedLink link = loadLink(QStringLiteral("net_tcp"));
    ASSERT_TRUE(link.root);
    unsigned visibleDevices = 0;
    // Walks the direct children of the root only. GetKeyAt gives a bare key, so the root prefix is
    // added to make findInLink search the tree and not the resources.
    for (unsigned i = 0; i < link.root->GetCount(); ++i) {
        CAppParam* child = findInLink(link, QStringLiteral("SYS_ROOT\\") + link.root->GetKeyAt(i));
        if (child && child->GetAlias() == QLatin1String("NETEQUIP") &&
            !child->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
            ++visibleDevices;
    }
    EXPECT_EQ(visibleDevices, 0u) << "an empty network list would offer the import";
    CAppParam* device = findInLink(link, QStringLiteral("SYS_ROOT\\NET_TEMP"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(text(device->GetAlias()), "NETEQUIP") << "copies take their alias from the template";
    // The group is checked on its own because GetRef is called on it next. The expected reference
    // is a single backslash, written escaped.
    ASSERT_NE(device->GetGroup(), nullptr);
    EXPECT_EQ(text(device->GetGroup()->GetRef()), "\\") << "copies are shown at the top of the network list";
}

TEST(ProtocolDescriptions, DetectionTimeOutCannotFallBelowItsProgressStep)
{
    DescriptionFolders folders;
    LoadedLink link = loadLink(QStringLiteral("net_tcp"));
    auto* timeout = dynamic_cast<CAppParamNumeric*>(
        findInLink(link, QStringLiteral("SYS_CONST\\MAX_TIME_NETWORK_DETECTION")));
    ASSERT_NE(timeout, nullptr);
    // toUInt gives 0 for text that is not an unsigned whole number, so a negative or fractional
    // minimum fails here too.
    EXPECT_GE(timeout->GetMinValue().ToString().toUInt(), 100u);
}

// The maxima of the configuration against the module's hardware file.
TEST(ProtocolDescriptions, ChannelMaximaStayWithinTheModulesLimits)
{
    XmlFile hardware(resourcesFolder() +
                     QStringLiteral("/KORVO_Console/stored-data/xml/KORVO_HARDWARECUSTOM2.XML"));
    ASSERT_TRUE(hardware.isLoaded()) << text(hardware.error());
    DescriptionFolders folders;
    LoadedLink link = loadLink(QStringLiteral("cfg_tcp"));
    const std::pair<const char*, const char*> limits[] = {
        {"INPUT_MAX_SIZE", "Max_Nb_Input_Bytes"},      {"OUTPUT_MAX_SIZE", "Max_Nb_Output_Bytes"},
        {"MAX_NUMBER_DEVICE", "Max_Nb_Devices"},       {"MAX_CONNECTIONS", "Max_Nb_Connections"},
        {"MAX_PACKETS", "Max_Nb_Packets_Per_Seconds"},
    };
    for (const auto& [key, attribute] : limits) {
        std::vector<xmlNode*> carriers =
            hardware.select(QStringLiteral("//*[@") + QString::fromUtf8(attribute) + u']');
        ASSERT_FALSE(carriers.empty()) << attribute;
        // An attribute that is not a number gives a limit of 0, so any positive maximum then fails
        // the comparison.
        const uint limit =
            attributeOf(carriers.front(), QString::fromUtf8(attribute)).value_or(QString()).toUInt();
        CAppParam* value = findInLink(link, QStringLiteral("SYS_CONST\\") + QString::fromUtf8(key));
        ASSERT_NE(value, nullptr) << key;
        EXPECT_LE(value->GetFmtValue().toUInt(), limit) << key;
    }
    CAppParam* targets = findInLink(link, QStringLiteral("SYS_CONST\\MAX_NB_TARGET_CLASS_1_AND_DEVICES"));
    ASSERT_NE(targets, nullptr);
    EXPECT_LE(targets->GetFmtValue().toUInt(), 256u);
}

TEST(ProtocolDescriptions, Protocol156NamesTheThreeDescriptions)
{
    DescriptionFolders folders;
    // This load is given no resources, since the case reads only the tree itself.
    std::unique_ptr<CAppParamGroup> root(
        CAppStreamXML::Load(QStringLiteral("Protocol"), nullptr, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(root);
    // The library name is compared with a literal, while the other two names are used as read to
    // build the paths of the files that must exist.
    QString library;
    QString configuration;
    QString network;
    EXPECT_EQ(root->FindName(QStringLiteral("PROT_156\\SYS_LIBRARY"), library, nullptr), 1);
    EXPECT_EQ(root->FindName(QStringLiteral("PROT_156\\SYS_CONFIG"), configuration, nullptr), 1);
    EXPECT_EQ(root->FindName(QStringLiteral("PROT_156\\SYS_NETWORK"), network, nullptr), 1);
    EXPECT_EQ(text(library), "lib_tcp");
    CAppParam* libraryRoot = nullptr;
    // The same parameter is read in two ways: FindName gave the description's name, and its shown
    // value must be the root key under which loadLink loads descriptions.
    ASSERT_EQ(root->GetAt<CAppParam>(QStringLiteral("PROT_156\\SYS_LIBRARY"), libraryRoot), 1);
    EXPECT_EQ(text(libraryRoot->GetFmtValue()), "SYS_ROOT");
    // The configuration and network descriptions are installed beside it.
    for (const QString& name : {configuration, network})
        EXPECT_TRUE(QFileInfo::exists(protocolXmlFolder() + name + QStringLiteral(".xml"))) << text(name);
}

} // namespace
} // namespace korvo::shipped
