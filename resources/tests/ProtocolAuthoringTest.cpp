// The authoring rules of the protocol library's descriptions, judged on the
// files as written: upper-case keys, no child named like a member of its
// parent's class, profiles with new names, pages numbered without gaps,
// registered aliases only as rule, page and type names, a profile for every
// alias, known icons, and the schema declaring everything the files use.

#include "ProtocolDescriptions.h"
#include "ShippedFiles.h"

#include "CAppResources.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace korvo::shipped {
namespace {

// Judges the protocol descriptions as XML text against the rules for writing them, mostly through
// XPath queries. The tests parse the files afresh through descriptions() and keep that result
// alive while they walk its nodes. Where names must be unique or must be found, kLinkOf gathers
// the files that load into the same link, so that they are judged together. Vocabulary supplies
// the registered names and CAppResources the icons that the texts are compared with.
std::string protocolAuthoringText(const QString& value)
{
    return value.toStdString();
}

// One parsed description with its name for messages. The unique_ptr makes it movable but not
// copyable, and the nodes taken from the file stay valid when the vector grows.
struct Description
{
    QString name;
    std::unique_ptr<XmlFile> file;
};

// A file that does not load is still in the result, so that EveryFileIsReadable can report its
// name and error.
std::vector<Description> descriptions()
{
    std::vector<Description> files;
    for (const QString& name : protocolDescriptionNames())
        files.push_back(
            {name, std::make_unique<XmlFile>(protocolSourceFolder() + name + QStringLiteral(".xml"))});
    return files;
}

// The descriptions that load into one link's resources.
const std::map<QString, QString> kLinkOf = {
    {QStringLiteral("Protocol"), QStringLiteral("Protocol")},
    {QStringLiteral("cfg_tcp"), QStringLiteral("cfg_tcp")},
    {QStringLiteral("DisplayOption"), QStringLiteral("cfg_tcp")},
    {QStringLiteral("net_tcp"), QStringLiteral("net_tcp")},
    {QStringLiteral("lib_tcp"), QStringLiteral("lib_tcp")},
};

// The entries that keep the spelling the code looks up: the keyword tables
// of the EDS analyser, compared exactly, and the product types, keyed
// "TYPE_0x" and two hexadecimal digits.
bool keepsItsSpelling(xmlNode* element)
{
    static const QStringList groups = {QStringLiteral("KEY_EDS_LIST_FULL"),
                                       QStringLiteral("KEY_EDS_LIST_FAST"), QStringLiteral("TYPE_LIST")};
    // The parent of the root element is the document node, which has no attributes, so the type is
    // tested before the Key is read.
    return element->parent && element->parent->type == XML_ELEMENT_NODE &&
           groups.contains(attributeOf(element->parent, QStringLiteral("Key")).value_or(QString()));
}

// The member names of a group, which its named children must not take.
const QStringList kGroupMembers = {
    QStringLiteral("Key"),   QStringLiteral("Name"),      QStringLiteral("Help"),   QStringLiteral("Flags"),
    QStringLiteral("Alias"), QStringLiteral("AutoIndex"), QStringLiteral("Parent"), QStringLiteral("Param")};

// Profile entries whose Name is a rule alias.
bool namesARule(const QString& key)
{
    // The pattern is anchored at both ends, so the whole key must fit: SYS_SORT_3 names a rule,
    // SYS_SORT_A does not. SYS_ICON_RULE fits through SYS_.*_RULE.
    static const QRegularExpression ruleKey(QStringLiteral(
        "^(SYS_INIT|SYS_VALID|SYS_EXIT|SYS_LOADSAVE|SYS_SORT_EXPAND|SYS_NODE_INSERT|SYS_NODEMANAGEMENT|SYS_"
        "LISTING|"
        "SYS_FILTER_SAVE|SYS_CMD_.*|SYS_.*_RULE|SYS_SORT_\\d+|SYS_FILTER_\\d+|SYS_LIST_\\d+)$"));
    return ruleKey.match(key).hasMatch();
}

TEST(ProtocolAuthoring, EveryFileIsReadable)
{
    for (const Description& description : descriptions())
        EXPECT_TRUE(description.file->isLoaded()) << protocolAuthoringText(description.name) << ": "
                                                  << protocolAuthoringText(description.file->error());
}

TEST(ProtocolAuthoring, KeysAndReferencesAreUpperCase)
{
    for (const Description& description : descriptions()) {
        // Takes elements with either attribute, at any depth.
        for (xmlNode* element : description.file->select(QStringLiteral("//*[@Key or @Ref]"))) {
            if (keepsItsSpelling(element))
                continue;
            for (const char* attribute : {"Key", "Ref"}) {
                // An attribute the element lacks reads as empty, which equals its own upper case
                // and passes.
                const QString value = attributeOf(element, QString::fromUtf8(attribute)).value_or(QString());
                EXPECT_EQ(protocolAuthoringText(value), protocolAuthoringText(value.toUpper()))
                    << protocolAuthoringText(description.name) << ' ' << attribute;
            }
        }
    }
}

TEST(ProtocolAuthoring, NoChildOfAGroupIsNamedLikeAGroupMember)
{
    for (const Description& description : descriptions()) {
        // Takes direct children that carry both a Key and a Name, since the rule is about a
        // child's name inside its own parent.
        const auto children = description.file->select(QStringLiteral(
            "//*[self::Group or self::Link or self::Page or self::Resources]/*[@Key and @Name]"));
        // Guards against a query that finds nothing, with which the loop below would pass without
        // having checked a name.
        EXPECT_FALSE(children.empty()) << protocolAuthoringText(description.name);
        for (xmlNode* child : children) {
            const QString name = attributeOf(child, QStringLiteral("Name")).value_or(QString());
            // The comparison is exact: Name is refused, NAME is not.
            EXPECT_FALSE(kGroupMembers.contains(name))
                << protocolAuthoringText(description.name) << ": "
                << protocolAuthoringText(attributeOf(child, QStringLiteral("Key")).value_or(QString()))
                << " is named " << protocolAuthoringText(name);
        }
    }
}

TEST(ProtocolAuthoring, ProfilesTakeNewNames)
{
    Vocabulary vocabulary;
    // Kept outside the loop over the files, because files of one link share a set: a profile in
    // cfg_tcp must not come again in DisplayOption, while another link may use the same name.
    std::map<QString, QSet<QString>> profilesOfLink;
    for (const Description& description : descriptions()) {
        // A description that is not in kLinkOf makes at() throw, so a new file needs an entry
        // there as well.
        QSet<QString>& taken = profilesOfLink[kLinkOf.at(description.name)];
        for (xmlNode* resources : description.file->select(QStringLiteral("Resources"))) {
            const QString profile = attributeOf(resources, QStringLiteral("Profile")).value_or(QString());
            EXPECT_FALSE(profile.isEmpty()) << protocolAuthoringText(description.name);
            EXPECT_FALSE(vocabulary.isClassName(profile))
                << protocolAuthoringText(profile) << " is a registered class";
            // Names are kept in upper case, so two spellings of one profile that differ only in
            // case count as a repetition.
            EXPECT_FALSE(taken.contains(profile.toUpper()))
                << protocolAuthoringText(profile) << " is defined twice in one link";
            taken.insert(profile.toUpper());
        }
    }
}

TEST(ProtocolAuthoring, PagesAreNumberedWithoutGaps)
{
    static const QRegularExpression page(QStringLiteral("^SYS_LINK_(\\d+)$"));
    for (const Description& description : descriptions()) {
        // Pages are counted separately for each holder, be it a Resources element or a group at
        // any depth below one.
        for (xmlNode* holder : description.file->select(QStringLiteral("//Resources | //Resources//Group"))) {
            std::vector<int> numbers;
            for (xmlNode* child = holder->children; child; child = child->next) {
                // The child list of libxml2 also holds the blanks and comments between the
                // elements.
                if (child->type != XML_ELEMENT_NODE)
                    continue;
                QRegularExpressionMatch match =
                    page.match(attributeOf(child, QStringLiteral("Key")).value_or(QString()));
                if (match.hasMatch())
                    numbers.push_back(match.captured(1).toInt());
            }
            // Pages may stand in any order in the file. Sorting them as numbers puts 10 after 9,
            // where sorting the keys as text would put it after 1.
            std::sort(numbers.begin(), numbers.end());
            // After sorting, the number at position i must be i. Pages 0, 1, 3 fail at position 2,
            // and so do 0, 1, 1, so a repeated number is found too. A holder without pages passes.
            for (size_t i = 0; i < numbers.size(); ++i)
                EXPECT_EQ(numbers[i], static_cast<int>(i))
                    << protocolAuthoringText(description.name) << " pages of "
                    << protocolAuthoringText(
                           attributeOf(holder, QStringLiteral("Profile"))
                               .value_or(attributeOf(holder, QStringLiteral("Key")).value_or(QString())));
        }
    }
}

TEST(ProtocolAuthoring, RulePageAndTypeNamesAreRegisteredAliases)
{
    Vocabulary vocabulary;
    // The count is exact and has to change together with the registrations. It is fatal because
    // without them the names looked up below could not be judged.
    ASSERT_EQ(vocabulary.protocolRows(), 111) << "the protocol library's registration fixture is missing";
    for (const Description& description : descriptions()) {
        // Collects the profiles of all files in the same link, this one included, because a
        // SYS_DEFAULT entry may name a profile that a sister file defines.
        QSet<QString> profiles;
        for (const Description& other : descriptions()) {
            if (kLinkOf.at(other.name) != kLinkOf.at(description.name))
                continue;
            for (xmlNode* resources : other.file->select(QStringLiteral("Resources")))
                profiles.insert(
                    attributeOf(resources, QStringLiteral("Profile")).value_or(QString()).toUpper());
        }
        for (xmlNode* param : description.file->select(QStringLiteral("//*[@Type]"))) {
            const QString type = attributeOf(param, QStringLiteral("Type")).value_or(QString());
            EXPECT_TRUE(vocabulary.knows(type, QStringLiteral("Param ")))
                << protocolAuthoringText(description.name) << ": type " << protocolAuthoringText(type);
        }
        // An entry without a Name attribute is not judged here; one with an empty Name is.
        for (xmlNode* entry : description.file->select(QStringLiteral("//Resources//*[@Key and @Name]"))) {
            const QString key = attributeOf(entry, QStringLiteral("Key")).value_or(QString());
            const QString name = attributeOf(entry, QStringLiteral("Name")).value_or(QString());
            SCOPED_TRACE(protocolAuthoringText(description.name + u' ' + key + QStringLiteral(" = ") + name));
            // The order matters: a key that starts with SYS_LINK_ and ends with _RULE also fits
            // the rule pattern and is judged as a rule.
            if (namesARule(key)) {
                EXPECT_TRUE(vocabulary.knows(name, QStringLiteral("Rule "))) << "not a registered rule";
            } else if (key.startsWith(QLatin1String("SYS_LINK_"))) {
                // Unlike a rule, a page may have an empty name.
                EXPECT_TRUE(name.isEmpty() || vocabulary.knows(name, QStringLiteral("Link ")))
                    << "not a registered page";
            } else if (key == QLatin1String("SYS_DEFAULT")) {
                // A default may name either a registered class or a profile. Profiles were
                // collected in upper case, so the name is converted before it is looked up.
                EXPECT_TRUE(vocabulary.knows(name, QStringLiteral("Param ")) ||
                            profiles.contains(name.toUpper()))
                    << "names no class and no profile";
            }
        }
    }
}

TEST(ProtocolAuthoring, EveryAliasHasAProfileInItsLink)
{
    // Filled completely before any alias is judged, since the profile may stand in a later file of
    // the same link.
    std::map<QString, QSet<QString>> profilesOfLink;
    for (const Description& description : descriptions()) {
        for (xmlNode* resources : description.file->select(QStringLiteral("Resources")))
            profilesOfLink[kLinkOf.at(description.name)].insert(
                attributeOf(resources, QStringLiteral("Profile")).value_or(QString()));
    }
    for (const Description& description : descriptions()) {
        for (xmlNode* param : description.file->select(QStringLiteral("//*[@Alias]"))) {
            const QString alias = attributeOf(param, QStringLiteral("Alias")).value_or(QString());
            // The spelling must match exactly, case included, unlike the check for repeated
            // profiles, which ignores case.
            EXPECT_TRUE(profilesOfLink[kLinkOf.at(description.name)].contains(alias))
                << protocolAuthoringText(description.name) << ": alias " << protocolAuthoringText(alias)
                << " has no profile";
        }
    }
}

// The icons the protocol library adds to a link's resources itself.
const QStringList kLibraryIcons = {
    QStringLiteral("Chassis"),         QStringLiteral("EDSModule"),       QStringLiteral("ModuleOK"),
    QStringLiteral("ModuleKO"),        QStringLiteral("ModuleRO"),        QStringLiteral("DeviceOK"),
    QStringLiteral("DeviceKO"),        QStringLiteral("DeviceDisableOK"), QStringLiteral("DeviceDisableKO"),
    QStringLiteral("ModuleDisableOK"), QStringLiteral("ModuleDisableKO"), QStringLiteral("ModuleDisable"),
    QStringLiteral("IconKO"),          QStringLiteral("IconOK"),          QStringLiteral("EDSGeneric"),
};

TEST(ProtocolAuthoring, IconNamesAreKnownIcons)
{
    CAppResources resources;
    resources.Init();
    // The index returned for a name that no icon has serves as the mark of an unknown icon.
    const int fallback = resources.GetImageIndex(QStringLiteral("no icon of this name"), QString());
    auto known = [&](const QString& name) {
        // The library's own icons are tested by name first, because they are not among those of
        // this fresh CAppResources object. For other names an index different from the fallback
        // means that the icon exists.
        return kLibraryIcons.contains(name) || resources.GetImageIndex(name, QString()) != fallback;
    };
    for (const Description& description : descriptions()) {
        // A fixed icon is given by the Name of the entry itself.
        for (xmlNode* value :
             description.file->select(QStringLiteral("//Resources/*[@Key='SYS_ICON_VALUE']"))) {
            const QString name = attributeOf(value, QStringLiteral("Name")).value_or(QString());
            EXPECT_TRUE(known(name)) << protocolAuthoringText(description.name) << ": "
                                     << protocolAuthoringText(name);
        }
        // With a rule the icons are the values of its Element children, so each possible result is
        // checked, not the name of the rule.
        for (xmlNode* element :
             description.file->select(QStringLiteral("//Resources/*[@Key='SYS_ICON_RULE']/Element"))) {
            const QString name = attributeOf(element, QStringLiteral("Value")).value_or(QString());
            EXPECT_TRUE(known(name)) << protocolAuthoringText(description.name) << ": "
                                     << protocolAuthoringText(name);
        }
    }
    // Named directly by the item declarations of devices and modules.
    EXPECT_TRUE(known(QStringLiteral("Modules")));
    EXPECT_TRUE(known(QStringLiteral("Module")));
}

TEST(ProtocolAuthoring, EveryDeviceTemplateBoundsItsNumber)
{
    // The aliases whose groups count as device templates here. A new kind of device is not checked
    // until its alias is added.
    const QStringList deviceAliases = {QStringLiteral("EQUIPMENT_PROFILE_EIP"),
                                       QStringLiteral("ETHERNETIP GENERIC"), QStringLiteral("SLAVE_EIP"),
                                       QStringLiteral("TARGET_CLASS_1_TAG")};
    int templates = 0;
    for (const Description& description : descriptions()) {
        for (xmlNode* group : description.file->select(QStringLiteral("//Group[@Alias]"))) {
            const QString alias = attributeOf(group, QStringLiteral("Alias")).value_or(QString());
            if (!deviceAliases.contains(alias))
                continue;
            // Counted so that the test fails at the end if no group carries one of these aliases,
            // instead of passing with nothing checked.
            ++templates;
            // Both flags start anew for each template, so limits found in one device cannot stand
            // in for those missing in the next.
            bool hasMin = false;
            bool hasMax = false;
            for (xmlNode* child = group->children; child; child = child->next) {
                if (child->type != XML_ELEMENT_NODE ||
                    attributeOf(child, QStringLiteral("Key")).value_or(QString()) !=
                        QLatin1String("NEXILANE NUMBER"))
                    continue;
                for (xmlNode* member = child->children; member; member = member->next) {
                    // Blanks and comments give an empty name here, which matches neither limit;
                    // attributes are read from elements only.
                    const QString name = member->type == XML_ELEMENT_NODE
                                             ? attributeOf(member, QStringLiteral("Name")).value_or(QString())
                                             : QString();
                    hasMin = hasMin || name == QLatin1String("Min");
                    hasMax = hasMax || name == QLatin1String("Max");
                }
            }
            // A template without a NEXILANE NUMBER child leaves both flags false and fails as
            // well. The values of the limits are not compared.
            EXPECT_TRUE(hasMin && hasMax)
                << protocolAuthoringText(description.name) << ": " << protocolAuthoringText(alias);
        }
    }
    EXPECT_GT(templates, 0);
}

// The configuration's shared descriptions are definitions of the document:
// the module's TCP/IP group, which the default tree refers to and copies of
// local slaves name as their Ref, and the device kinds told by name.
TEST(ProtocolAuthoring, SharedDescriptionsAreDefinitionsOfTheConfiguration)
{
    XmlFile configuration(protocolSourceFolder() + QStringLiteral("cfg_tcp.xml"));
    ASSERT_TRUE(configuration.isLoaded()) << protocolAuthoringText(configuration.error());
    // The path starts at the root element, so the group must be its direct child, and exactly one
    // may exist.
    EXPECT_EQ(configuration.select(QStringLiteral("Group[@Key='TCPIP']")).size(), 1u);
    // The reference in the default tree must carry the same text as Ref and as Key.
    EXPECT_EQ(
        configuration.select(QStringLiteral("Group[@Key='SYS_ROOT']/ParamRef[@Ref='TCPIP' and @Key='TCPIP']"))
            .size(),
        1u);
    for (const char* kind : {"EQUIP_SERVER", "EQUIP_CLIENT"}) {
        const QString key = QString::fromUtf8(kind);
        // The Name of each of these entries must repeat its key; a missing entry gives an empty
        // text and fails.
        EXPECT_EQ(protocolAuthoringText(configuration
                                            .value(QStringLiteral("*[@Key='") + key + QStringLiteral("']"),
                                                   QStringLiteral("Name"))
                                            .value_or(QString())),
                  kind);
    }
}

// An element with its attributes and element children, comments and blanks
// left out.
QString canonicalOf(xmlNode* element)
{
    // Builds the text recursively, for comparison only, without escaping values. A group A with
    // one parameter B gives <Group Key="A"><Param Key="B"></Param></Group>. The order of the
    // children counts, so two groups with swapped members differ.
    QString canonical = u'<' + nameOf(element);
    for (const auto& [name, value] : attributesOf(element))
        canonical += u' ' + name + QStringLiteral("=\"") + value + u'"';
    canonical += u'>';
    for (xmlNode* child = element->children; child; child = child->next) {
        // Text inside an element is left out along with comments, so a difference there does not
        // show.
        if (child->type == XML_ELEMENT_NODE)
            canonical += canonicalOf(child);
    }
    return canonical + QStringLiteral("</") + nameOf(element) + u'>';
}

// A modular device gets its chassis from the configuration's template when
// it is loaded from a channel file and from the library's when it is added
// from the library: both must give the same chassis.
TEST(ProtocolAuthoring, ChassisTemplateIsTheLibrarysOwn)
{
    const QString libraryPath = protocolSourceFolder() + QStringLiteral("lib_tcp.xml");
    // A missing library description skips the test, but one that exists and cannot be read fails
    // it below.
    if (!QFileInfo::exists(libraryPath))
        GTEST_SKIP() << "the device library's description lib_tcp.xml is not in the tree yet";
    XmlFile library(libraryPath);
    XmlFile configuration(protocolSourceFolder() + QStringLiteral("cfg_tcp.xml"));
    ASSERT_TRUE(library.isLoaded()) << protocolAuthoringText(library.error());
    ASSERT_TRUE(configuration.isLoaded()) << protocolAuthoringText(configuration.error());
    // One path serves both files, so the template must stand in the same profile under the same
    // key in each.
    const QString path = QStringLiteral("Resources[@Profile='SYS_CONST']/*[@Key='GRP_CHASSISMODULE']");
    const std::vector<xmlNode*> ours = configuration.select(path);
    const std::vector<xmlNode*> theirs = library.select(path);
    // Exactly one match is required on both sides before front() is used; an empty vector has no
    // first element.
    ASSERT_EQ(ours.size(), 1u);
    ASSERT_EQ(theirs.size(), 1u) << "lib_tcp.xml has no SYS_CONST\\GRP_CHASSISMODULE";
    // Comparing whole texts makes a failure print both templates, which shows where they part.
    EXPECT_EQ(protocolAuthoringText(canonicalOf(ours.front())),
              protocolAuthoringText(canonicalOf(theirs.front())));
}

TEST(ProtocolAuthoring, TheSchemaDeclaresEveryElementAndAttributeUsed)
{
    XmlFile schema(resourcesFolder() + QStringLiteral("/KORVO_Protocol/program/KORVO_schDescription.xdr"));
    ASSERT_TRUE(schema.isLoaded()) << protocolAuthoringText(schema.error());
    EXPECT_EQ(protocolAuthoringText(nameOf(schema.root())), "Schema");
    EXPECT_EQ(protocolAuthoringText(schema.value(QString(), QStringLiteral("name")).value_or(QString())),
              "KORVO_schDescription");
    // The names are gathered over the whole schema. The test therefore shows that a name is
    // declared somewhere, not that an attribute is declared for the element that uses it.
    QSet<QString> elements;
    QSet<QString> attributes;
    // In XPath 1.0 a plain element name matches only elements without a namespace; local-name()
    // finds the declarations whatever namespace the schema sets.
    for (xmlNode* declared : schema.select(QStringLiteral("//*[local-name()='ElementType']")))
        elements.insert(attributeOf(declared, QStringLiteral("name")).value_or(QString()));
    for (xmlNode* declared : schema.select(QStringLiteral("//*[local-name()='AttributeType']")))
        attributes.insert(attributeOf(declared, QStringLiteral("name")).value_or(QString()));
    for (const Description& description : descriptions()) {
        // Includes the root element, so its name and attributes must be declared too.
        for (xmlNode* element : description.file->select(QStringLiteral("descendant-or-self::*"))) {
            EXPECT_TRUE(elements.contains(nameOf(element)))
                << protocolAuthoringText(description.name) << ": " << protocolAuthoringText(nameOf(element));
            for (const auto& [name, value] : attributesOf(element))
                EXPECT_TRUE(attributes.contains(name))
                    << protocolAuthoringText(description.name) << ": @" << protocolAuthoringText(name);
        }
    }
}

} // namespace
} // namespace korvo::shipped
