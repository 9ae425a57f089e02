// The XML description loader and writer: trees of every kind with their
// profiles and rules, members of every type, references within and across
// files, the refusals of bad descriptions, and the writer's output.
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamListKey.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppStreamXML.h"
#include "CAppStreamXMLLoadStream.h"

#include "KelTestHost.h"
#include "KelTestLog.h"
#include "KelTestXml.h"
#include "KelTestXmlClasses.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Classes that belong to the tests and are not built into the framework: two parameter kinds and
// one check rule. A KelTestClassScope takes the table for the length of one test, so a test that
// loads fixtures with these classes needs such a scope alive before it calls Load.
const CAppDynamic::ST_REGISTRATION kTestClasses[] = {
    KEL_REGISTRATION_ROW(KelXmlWordsParam),
    KEL_REGISTRATION_ROW(KelXmlProbeParam),
    KEL_REGISTRATION_ROW(KelXmlCheckRule),
};

using Tree = std::unique_ptr<CAppParamGroup>;

// The test classes and the fixture folders, for one test.
struct KelXmlScope
{
    // Members are built in this order and torn down in reverse, so the folders are given back
    // before the classes. A test declares the scope first, which makes the trees and resources
    // declared after it go away while the classes are still registered.
    KelTestClassScope classes{kTestClasses};
    KelXmlFolders folders{kelXmlFixtureFolder()};
};

// Looks up a parameter of whatever class below the group. A missing path is recorded as a failure,
// but the test goes on and gets null back. The tree keeps ownership, so the pointer is good only
// as long as the tree is.
CAppParam* At(CAppParamGroup& group, const QString& path)
{
    CAppParam* param = nullptr;
    group.GetAt<CAppParam>(path, param);
    EXPECT_NE(param, nullptr) << path.toStdString();
    return param;
}

// The typed form of At: it asks the lookup for a T and expects the answer 1. It does not stop the
// test either, which is why callers mostly assert on the pointer before they use it.
template <typename T> T* AtAs(CAppParamGroup& group, const QString& path)
{
    T* param = nullptr;
    EXPECT_EQ(group.GetAt<T>(path, param), 1) << path.toStdString();
    return param;
}

// A std::string compares directly with a literal, and googletest prints it as readable text when
// an expectation fails.
std::string Text(const QString& text)
{
    return text.toStdString();
}

} // namespace

TEST(KelStreamXML, BuildsEveryKindWithItsProfilesAndRules)
{
    KelXmlScope scope;
    CAppResources resources;
    resources.Init();
    // The list is static and outlives a test, so keys checked by an earlier load in the same
    // process would spoil the exact comparison at the end.
    KelXmlCheckRule::s_checkedKeys.clear();
    // The lower-case key still finds the definition that other tests request from this file as
    // SYS_ROOT. Only the key of the resulting root shows which spelling the caller used.
    Tree root(CAppStreamXML::Load(QStringLiteral("desc-kinds"), &resources, QStringLiteral("sys_root")));
    ASSERT_TRUE(root);
    // No load stream outlives its load. The tests of refusals ask for the same zero after an
    // exception, so the count must fall on both ways out.
    EXPECT_EQ(CAppStreamXML::LoadStream::GetCount(), 0);

    // The root: its key as the caller gave it, the attributes of its element.
    EXPECT_EQ(Text(root->GetKey()), "sys_root");
    EXPECT_EQ(Text(root->GetName()), "Plant");
    // With the resources passed in, the same root answers a different name from the one it stores,
    // so both calls are checked.
    EXPECT_EQ(Text(root->GetName(&resources)), "The plant");
    EXPECT_EQ(Text(root->GetHelp()), "The whole plant");
    EXPECT_EQ(Text(root->GetAlias()), "PLANT_ROOT");
    EXPECT_EQ(root->GetFlags(), 0x80u);
    EXPECT_EQ(root->GetCount(), 10u);
    // The load gives the resources the file's name as their key. A key set before the load is left
    // alone, which the developer flag test shows with KEPT.
    EXPECT_EQ(Text(resources.GetKey()), "desc-kinds");
    EXPECT_FALSE(resources.IsFlagsEnable(CAppParam::FLAG_DEVELOPER));

    CAppParam* title = At(*root, QStringLiteral("TITLE"));
    EXPECT_EQ(Text(title->GetClassName()), "CAppParamValue");
    EXPECT_EQ(Text(title->GetFmtValue()), "Line 1");
    EXPECT_EQ(Text(title->GetHelp()), "The line's title");
    EXPECT_EQ(title->GetBitSize(), 8u);

    CAppParam* rpi = At(*root, QStringLiteral("RPI"));
    EXPECT_EQ(Text(rpi->GetClassName()), "CAppParamNumeric");
    quint32 interval = 0;
    EXPECT_EQ(root->GetValue(QStringLiteral("RPI"), interval), 1);
    EXPECT_EQ(interval, 32u);
    EXPECT_EQ(Text(rpi->GetUnit()), "ms");

    auto* trigger = AtAs<CAppParamEnumSingle>(*root, QStringLiteral("TRIGGER"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetCount(), 3u);
    // Indexes count from 0, so 2 is the last of the three entries. The default is 1, a different
    // entry, so that mixing up the current and the default index would show.
    EXPECT_EQ(trigger->GetCurrentIndex(), 2u);
    EXPECT_EQ(trigger->GetDefaultIndex(), 1u);
    EXPECT_EQ(Text(trigger->GetFmtValue()), "Application");

    auto* options = AtAs<CAppParamEnumMulti>(*root, QStringLiteral("OPTIONS"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Text(options->GetName()), "Options");

    auto* filter = AtAs<CAppParamListKey>(*root, QStringLiteral("FILTER"));
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->GetCount(), 2u);
    EXPECT_EQ(Text(filter->GetAt(0u)), "DEVICE_*");
    EXPECT_EQ(Text(filter->GetAt(1u)), "MODULE_?");

    auto* data = AtAs<CAppParamArray>(*root, QStringLiteral("DATA"));
    ASSERT_NE(data, nullptr);
    // The expected bytes carry an explicit length, so the comparison covers the size of the array
    // as well as its contents.
    EXPECT_EQ(QByteArray(data->GetData(), static_cast<int>(data->GetSize())), QByteArray("\x0a\x1f\xff", 3));

    auto* address = AtAs<CAppParamAddress>(*root, QStringLiteral("GEN_IPADDR"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(QByteArray(address->GetData(), static_cast<int>(address->GetSize())),
              QByteArray("\xc0\xa8\x01\x0a", 4));

    // Dummies: an array, or with Data a plain parameter, flags added last.
    CAppParam* reserved = At(*root, QStringLiteral("RESERVED"));
    EXPECT_EQ(Text(reserved->GetClassName()), "CAppParamArray");
    EXPECT_EQ(reserved->GetFlags(), 0x3u);
    CAppParam* pad = At(*root, QStringLiteral("PAD"));
    EXPECT_EQ(Text(pad->GetClassName()), "CAppParam");
    EXPECT_EQ(pad->GetFlags(), 0x101u);

    // A group's flag word from its BitField, its parent path, and two
    // references to one definition with their own keys and flags.
    auto* nested = AtAs<CAppParamGroup>(*root, QStringLiteral("NESTED"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetFlags(), 0x8u);
    EXPECT_EQ(Text(nested->GetRef()), "SYS_ROOT\\TITLE");
    ASSERT_EQ(nested->GetCount(), 2u);
    EXPECT_EQ(Text(nested->GetKeyAt(0)), "COPY_A");
    EXPECT_EQ(Text(nested->GetKeyAt(1)), "COPY_B");
    CAppParam* copyA = At(*nested, QStringLiteral("COPY_A"));
    CAppParam* copyB = At(*nested, QStringLiteral("COPY_B"));
    // Two references to one definition must give two objects, otherwise the flags and the name of
    // one would overwrite the other's. Both have bit 0x1000, COPY_A alone adds 0x2, and COPY_B
    // alone replaces the name Shared.
    EXPECT_NE(copyA, copyB);
    EXPECT_EQ(copyA->GetFlags(), 0x1002u);
    EXPECT_EQ(copyB->GetFlags(), 0x1000u);
    EXPECT_EQ(Text(copyA->GetName()), "Shared");
    EXPECT_EQ(Text(copyB->GetName()), "Second copy");
    EXPECT_EQ(Text(copyB->GetFmtValue()), "S");

    // The profiles of the file, and the check rule one of them names.
    CAppParamGroup* profile = nullptr;
    ASSERT_EQ(resources.GetAt<CAppParamGroup>(QStringLiteral("PLANT_ROOT"), profile), 1);
    auto* formats = AtAs<CAppParamListKey>(*profile, QStringLiteral("SYS_FORMAT_VALUE"));
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(Text(formats->GetAt(1u)), "0x%X");
    // Comparing the whole list proves two things: the rule ran for TITLE, and it ran once and for
    // no other parameter.
    EXPECT_EQ(KelXmlCheckRule::s_checkedKeys, QStringList{QStringLiteral("TITLE")});
}

TEST(KelStreamXML, ReadsEveryMemberTypeFromItsNamedChild)
{
    KelXmlScope scope;
    Tree root(CAppStreamXML::Load(QStringLiteral("desc-members"), nullptr, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(root);
    // Without resources the root keeps the key of its definition.
    EXPECT_EQ(Text(root->GetKey()), "SYS_ROOT");

    auto* words = AtAs<KelXmlWordsParam>(*root, QStringLiteral("WORDS"));
    ASSERT_NE(words, nullptr);
    // The numbers are picked to expose a wrong width or sign: 200 does not fit a signed byte, -300
    // needs more than 8 bits, 0xFFFF is the top of an unsigned 16-bit word, -70000 needs more than
    // 16 bits, and 4000000000 is above the signed 32-bit maximum of 2147483647.
    EXPECT_EQ(words->m_cSigned, -5);
    EXPECT_EQ(words->m_byByte, 200);
    EXPECT_EQ(words->m_nShort, -300);
    EXPECT_EQ(words->m_wWord, 0xFFFF);
    EXPECT_EQ(words->m_lLong, -70000);
    EXPECT_EQ(words->m_dwDWord, 4000000000u);
    EXPECT_EQ(words->m_qwWide, 7u) << "64-bit members are not read";
    EXPECT_EQ(Text(words->m_strText), "some text");
    // The variant keeps the text 12 as a string; digits alone do not turn it into a number.
    EXPECT_EQ(words->m_Any.GetType(), CAppVariant::VT_BSTR);
    EXPECT_EQ(Text(words->m_Any.ToString()), "12");
    EXPECT_EQ(quint32(words->m_Kind), quint32(CAppVariant::VT_UI2));
    // The class starts with bit 0 set, which is the 1 that FROM_BYTES still has below. Here the
    // file sets bit 3 and clears bit 0, so the word is 8 and not 9. The save test depends on this
    // difference.
    EXPECT_EQ(quint32(words->m_Bits), 8u);
    // An empty text in the middle keeps its place, so the third text stays at index 2 and does not
    // move up.
    EXPECT_EQ(words->m_Texts, (QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")}));
    ASSERT_EQ(words->m_Lines.GetCount(), 2);
    EXPECT_EQ(words->m_Bytes, QByteArray("\x01\x02\x03", 3));
    // 70000 is more than 16 bits can hold, so the elements must be read at their full 32-bit
    // width.
    EXPECT_EQ(words->m_Words, (QList<quint32>{70000u, 16u}));

    auto* fromBytes = AtAs<KelXmlWordsParam>(*root, QStringLiteral("FROM_BYTES"));
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(fromBytes->m_Words, (QList<quint32>{10u, 31u, 255u}));
    EXPECT_EQ(fromBytes->m_Bytes, QByteArray("\x09\x08", 2));
    EXPECT_EQ(quint32(fromBytes->m_Bits), 1u) << "a Property does not touch a flag word";

    auto* later = AtAs<KelXmlWordsParam>(*root, QStringLiteral("LATER_NAME_WINS"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(Text(later->m_strText), "later");

    // The bits that do not exist went to the developer log, and the load
    // went on.
    const QStringList log = kelDeveloperLogLines();
    // The lines are matched as substrings, and the words after the number keep them apart: "4 on
    // file" does not match the line for 40. Finding exactly one of each also shows that an error
    // is not logged twice.
    for (const char* line : {"Bit position error: 32 on file:desc-members.XML",
                             "Bit position error: 40 on file:desc-members.XML",
                             "Bit position error: 4 on file:desc-members.XML"}) {
        EXPECT_TRUE(log.filter(QString::fromUtf8(line)).size() == 1) << line;
    }
}

TEST(KelStreamXML, ReadsAReferencedFileOncePerLoad)
{
    // This test renames one of its description files, so it works on copies and leaves the shared
    // fixtures alone. The schema is copied too, because the temporary folder is passed for both
    // folders.
    korvo::test::ScopedTempDir folder;
    for (const char* name : {"desc-refs-main.xml", "desc-refs-part.xml", "KORVO_schDescription.xdr"})
        std::filesystem::copy_file(std::filesystem::path(kelXmlFixtureFolder().toStdString()) / name,
                                   folder / name);
    KelTestClassScope classes(kTestClasses);
    KelXmlFolders folders(kelFolderText(folder.path()), kelFolderText(folder.path()));
    CAppResources resources;
    resources.Init();

    // Once the part has been read, it goes away: later references must be
    // served from what was read.
    KelXmlProbeParam::s_onLoad = [&folder] {
        // This rename throws when its source is missing, so a second call of the hook within the
        // load would fail. The fixture must therefore trigger the hook once, and after the part
        // has been read.
        std::filesystem::rename(folder / "desc-refs-part.xml", folder / "gone.xml");
    };
    Tree root(CAppStreamXML::Load(QStringLiteral("desc-refs-main"), &resources, QStringLiteral("SYS_ROOT")));
    // The hook is static and its lambda holds a reference to the local folder, so it is cleared
    // before that folder goes out of scope. It must also be gone before the second load below,
    // when there is no file left to rename.
    KelXmlProbeParam::s_onLoad = nullptr;
    ASSERT_TRUE(root);

    // A reference with a file and without Ref takes its SYS_ROOT.
    auto* whole = AtAs<CAppParamGroup>(*root, QStringLiteral("WHOLE"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Text(whole->GetName()), "Part root");
    EXPECT_EQ(whole->GetCount(), 1u);
    for (const char* key : {"A", "B", "C"})
        EXPECT_EQ(Text(At(*root, QString::fromUtf8(key))->GetFmtValue()), "P") << key;
    // All three parameters hold the value P, yet B and C answer names of their own, and C has its
    // own flags as well. Serving a reference from what was already read must not make the copies
    // share such attributes.
    EXPECT_EQ(Text(At(*root, QStringLiteral("B"))->GetName()), "Portion");
    EXPECT_EQ(Text(At(*root, QStringLiteral("C"))->GetName()), "Third");
    EXPECT_EQ(At(*root, QStringLiteral("C"))->GetFlags(), 0x5u);
    CAppParamGroup* profile = nullptr;
    EXPECT_EQ(resources.GetAt<CAppParamGroup>(QStringLiteral("PART_PROFILE"), profile), 1);

    // The documents are read anew by the next load.
    CAppResources again;
    again.Init();
    EXPECT_EQ(
        kelRaisedMessage([&] {
            // Wrapped in a Tree so that a load which succeeds against expectation still frees what
            // it returns.
            Tree(CAppStreamXML::Load(QStringLiteral("desc-refs-main"), &again, QStringLiteral("SYS_ROOT")));
        }),
        "Exception >(" + kelFolderText(folder.path()).toStdString() +
            "desc-refs-part.xml) The file cannot be opened: No such file or directory");
    EXPECT_EQ(CAppStreamXML::LoadStream::GetCount(), 0);
}

// Resources elements naming profiles that are already taken: the held
// profile stays as it is, and code that holds pointers into it keeps them.
namespace {

// The name of an entry in a profile, or a fixed text if the profile is null or has no such entry.
// Presence and absence can then be checked with the same kind of comparison.
QString NameOf(CAppParamGroup* profile, const char* key)
{
    CAppParam* entry = nullptr;
    if (!profile || !profile->GetAt<CAppParam>(QString::fromUtf8(key), entry))
        return QStringLiteral("(none)");
    return entry->GetName();
}

// Looks up a profile that is expected to exist. The resources own it, and a failed lookup is
// recorded and gives null, so callers assert before they dereference; NameOf accepts null itself.
CAppParamGroup* ProfileOf(CAppResources& resources, const char* name)
{
    CAppParamGroup* profile = nullptr;
    EXPECT_EQ(resources.GetAt<CAppParamGroup>(QString::fromUtf8(name), profile), 1) << name;
    return profile;
}

// The callers test the returned tree inside one expression, so it is destroyed at the end of that
// statement. The profiles are kept by the resources and outlive it, and they are what these tests
// look at.
Tree LoadProfiles(CAppResources& resources)
{
    return Tree(CAppStreamXML::Load(QStringLiteral("desc-profiles"), &resources, QStringLiteral("SYS_ROOT")));
}

} // namespace

TEST(KelStreamXML, TakenProfileNameLeavesTheHeldProfileAsItIs)
{
    KelXmlScope scope;
    CAppResources resources;
    resources.Init();
    CAppParamGroup* builtIn = ProfileOf(resources, "CAppParamValue");
    ASSERT_NE(builtIn, nullptr);
    CAppParam* link = nullptr;
    // The address is kept from before the load. Finding the same address afterwards proves that
    // the entry was left in place; an equal name alone would also pass for a rebuilt copy.
    ASSERT_EQ(builtIn->GetAt<CAppParam>(QStringLiteral("SYS_LINK_0"), link), 1);

    ASSERT_TRUE(LoadProfiles(resources));

    // The class profile keeps its link page and its icon entry, and the
    // element that named it added nothing.
    EXPECT_EQ(ProfileOf(resources, "CAppParamValue"), builtIn);
    CAppParam* linkAfter = nullptr;
    EXPECT_EQ(builtIn->GetAt<CAppParam>(QStringLiteral("SYS_LINK_0"), linkAfter), 1);
    EXPECT_EQ(linkAfter, link);
    EXPECT_EQ(Text(link->GetName()), "String");
    EXPECT_EQ(Text(NameOf(builtIn, "SYS_ICON_VALUE")), "Param Value");
    EXPECT_EQ(Text(NameOf(builtIn, "SYS_NAME_VALUE")), "(none)");

    // A name repeated in one file keeps its first element.
    CAppParamGroup* repeated = ProfileOf(resources, "KEL_REPEATED");
    EXPECT_EQ(Text(NameOf(repeated, "SYS_NAME_VALUE")), "First");
    EXPECT_EQ(Text(NameOf(repeated, "SECOND_ONLY")), "(none)");

    // Each dropped element is a line of the developer log.
    const QStringList log = kelDeveloperLogLines();
    // The log has the second name in lower case, while the profile itself is looked up as
    // KEL_REPEATED. The expected text must follow the spelling in the log.
    for (const char* profile : {"CAppParamValue", "kel_repeated"}) {
        const QString line = QStringLiteral("Profile %1 already exists: its Resources element on "
                                            "file:desc-profiles.XML is dropped")
                                 .arg(QString::fromUtf8(profile));
        EXPECT_EQ(log.filter(line).size(), 1) << line.toStdString();
    }
}

TEST(KelStreamXML, FileLoadedAgainKeepsWhatWasAddedAndHeldSince)
{
    KelXmlScope scope;
    CAppResources resources;
    resources.Init();
    ASSERT_TRUE(LoadProfiles(resources));
    CAppParamGroup* repeated = ProfileOf(resources, "KEL_REPEATED");
    ASSERT_NE(repeated, nullptr);
    CAppParam* held = nullptr;
    ASSERT_EQ(repeated->GetAt<CAppParam>(QStringLiteral("SYS_NAME_VALUE"), held), 1);
    auto added = std::make_unique<CAppParamGroup>(QStringLiteral("Added since"));
    // The unique_ptr keeps ownership until the group has accepted the entry, so a failed insertion
    // does not leak it. After that release hands it over, and the parent pointer confirms that the
    // group holds it.
    ASSERT_NE(repeated->SetAt(QStringLiteral("ADDED"), added.get()), nullptr);
    ASSERT_EQ(added.release()->GetParent(), repeated);

    ASSERT_TRUE(LoadProfiles(resources));

    EXPECT_EQ(ProfileOf(resources, "KEL_REPEATED"), repeated);
    EXPECT_EQ(Text(NameOf(repeated, "ADDED")), "Added since");
    CAppParam* after = nullptr;
    EXPECT_EQ(repeated->GetAt<CAppParam>(QStringLiteral("SYS_NAME_VALUE"), after), 1);
    EXPECT_EQ(after, held);
    EXPECT_EQ(Text(held->GetName()), "First");
    // Two entries: First, from the first load, and ADDED, set by the test. The second load of the
    // same file contributed nothing.
    EXPECT_EQ(repeated->GetCount(), 2u);
}

TEST(KelStreamXML, ProfileNameHeldByAParameterThatIsNoGroupRaises)
{
    KelXmlScope scope;
    CAppResources resources;
    resources.Init();
    auto value = std::make_unique<CAppParamValue>(QStringLiteral("Not a profile"));
    // The name is taken before the load by a value where the loader needs a group. Such a holder
    // cannot be kept as a profile, and the load raises instead of replacing it: the same pointer
    // is found again below.
    ASSERT_NE(resources.SetAt(QStringLiteral("KEL_REPEATED"), value.get()), nullptr);
    CAppParam* held = value.release();

    EXPECT_EQ(kelRaisedMessage([&] { LoadProfiles(resources); }),
              "Exception >The profile KEL_REPEATED is held by a parameter that is not a group");
    EXPECT_EQ(CAppStreamXML::LoadStream::GetCount(), 0);
    CAppParam* after = nullptr;
    EXPECT_EQ(resources.GetAt<CAppParam>(QStringLiteral("KEL_REPEATED"), after), 1);
    EXPECT_EQ(after, held);
}

// A definition of a fixture, loaded by its key, and what the load raises.
struct KelRefusalCase
{
    // The key selects the definition to load and also becomes the name of the generated test.
    // Within one instantiation it must be unique and contain only letters, digits and underscores.
    const char* key;
    // The whole text is compared, not just a part of it. In the refusals suite the mark <fixtures>
    // stands for the fixture folder; the loops suite compares the text as it is.
    const char* message;
};

class KelStreamXMLRefusals : public testing::TestWithParam<KelRefusalCase>
{
};

TEST_P(KelStreamXMLRefusals, LoadRaisesAClearErrorAndKeepsNothing)
{
    KelXmlScope scope;
    CAppResources resources;
    resources.Init();
    std::string message = GetParam().message;
    const std::string folderMark = "<fixtures>";
    // The fixture folder depends on where the tests run, so it is filled in at run time. One
    // replacement is enough because no message in the table contains the mark twice.
    if (const size_t at = message.find(folderMark); at != std::string::npos)
        message.replace(at, folderMark.size(), kelXmlFixtureFolder().toStdString());
    EXPECT_EQ(kelRaisedMessage([&] {
                  Tree(CAppStreamXML::Load(QStringLiteral("desc-errors"), &resources,
                                           QString::fromUtf8(GetParam().key)));
              }),
              message);
    EXPECT_EQ(CAppStreamXML::LoadStream::GetCount(), 0);
}

// Many messages quote a position in the description, so inserting or removing lines above a
// definition in that fixture changes the expected texts. BAD_HEX works at the limit: read as
// hexadecimal, 100 is 256, one more than the largest accepted number, 255.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, KelStreamXMLRefusals,
    testing::Values(
        KelRefusalCase{"REF_WITHOUT_REF",
                       "Exception >Reference error for ref : ParamRef or Attribut Type not found"},
        KelRefusalCase{"REF_TO_LOWER_KEY",
                       "Exception >Reference not found : LOWER_KEY on file : desc-errors.XML"},
        KelRefusalCase{"NO_SUCH_ROOT",
                       "Exception >Reference not found : NO_SUCH_ROOT on file : desc-errors.XML"},
        KelRefusalCase{"UNKNOWN_TAG", "Exception >Bad name :Widget"},
        KelRefusalCase{"UNKNOWN_TYPE",
                       "Exception >NOTHING is not a CAppParamXXX or an alias of CAppParamXXX"},
        KelRefusalCase{"PARAM_WITHOUT_TYPE", "Exception >Bad pointer"},
        KelRefusalCase{"NOT_A_GROUP",
                       "Exception >The definition NOT_A_GROUP on file : desc-errors.XML is not a group"},
        KelRefusalCase{"FILE_OUTSIDE",
                       "Exception >The file ../xml/desc-refs-part named by the reference at line 11 on "
                       "file : desc-errors.XML is not a file of the XML folder"},
        KelRefusalCase{"FILE_ABSOLUTE",
                       "Exception >The file /etc/passwd named by the reference at line 12 on file : "
                       "desc-errors.XML is not a file of the XML folder"},
        KelRefusalCase{"FILE_BROKEN",
                       "Exception >Parse Error at Position==>Line 4, Character 12 in file "
                       "<fixtures>malformed-tag-mismatch.xml \nAssociated Message ==>Opening and "
                       "ending tag mismatch: Group line 3 and Define"},
        KelRefusalCase{"FILE_MISSING",
                       "Exception >(<fixtures>no-such-description.xml) The file cannot be opened: No "
                       "such file or directory"},
        KelRefusalCase{"BAD_HEX",
                       "Exception >Value Field of CAppParamArray (Key=DATA): \"1 100\" is not a list of "
                       "numbers of at most 255 on file:desc-errors.XML, line 15"},
        KelRefusalCase{"UNKNOWN_MEMBER_TAG", "Exception >Bad name :Text on file:desc-errors.XML"},
        KelRefusalCase{"PROPERTY_INTO_TEXTS",
                       "Exception >List Field of CAppParamListKey (Key=L) in this context can "
                       "not be associated with an XML element <Attribut> on "
                       "file:desc-errors.XML, line 17"},
        KelRefusalCase{"PROPERTY_INTO_CHILDREN",
                       "Exception >Param Field of CAppParamGroup (Key=G) in this context "
                       "can not be associated with an XML element <Attribut> on "
                       "file:desc-errors.XML, line 20"},
        KelRefusalCase{"ARRAY_INTO_CHILDREN",
                       "Exception >Param Field of CAppParamGroup (Key=G) in this context can "
                       "not be associated with an XML element <Array> on file :"
                       "desc-errors.XML, line 25"},
        KelRefusalCase{"ARRAY_INTO_TEXT",
                       "Exception >Help Field of CAppParamValue (Key=D) in this context can not "
                       "be associated with an XML element <Array> on file :desc-errors.XML, line 28"},
        KelRefusalCase{"BITFIELD_INTO_TEXT",
                       "Exception >Name Field of CAppParamValue (Key=D) in this context can "
                       "not be associated with an XML element <BitField> on "
                       "file:desc-errors.XML, line 29"},
        KelRefusalCase{"PARAMS_INTO_TEXT",
                       "Exception >Help Field of CAppParamValue (Key=D) in this context can not "
                       "be associated with an XML element <Param> or <ParamRef> on "
                       "file:desc-errors.XML, line 30"},
        KelRefusalCase{"CHECK_REFUSES", "Exception >Check Error : D holds BAD"}),
    [](const testing::TestParamInfo<KelRefusalCase>& caseInfo) { return std::string(caseInfo.param.key); });

// A separate suite over the same case type, because these definitions come from another
// description and are loaded without resources.
class KelStreamXMLLoops : public testing::TestWithParam<KelRefusalCase>
{
};

TEST_P(KelStreamXMLLoops, DefinitionReferringToItselfIsRefused)
{
    KelXmlScope scope;
    EXPECT_EQ(kelRaisedMessage([&] {
                  Tree(CAppStreamXML::Load(QStringLiteral("desc-loops"), nullptr,
                                           QString::fromUtf8(GetParam().key)));
              }),
              GetParam().message);
    EXPECT_EQ(CAppStreamXML::LoadStream::GetCount(), 0);
}

// The part in parentheses is the chain of definitions entered from the requested one, ending with
// the one met again. INDIRECT shows that the loop need not include the start: the chain comes back
// to FIRST, and FIRST is what the message names. Entries carry file and key together, so a loop is
// also recognised when it passes through another file.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, KelStreamXMLLoops,
    testing::Values(
        KelRefusalCase{"DIRECT",
                       "Exception >Reference loop : DIRECT on file : desc-loops.XML refers to itself through "
                       "the reference at line 7 (desc-loops.XML:DIRECT > desc-loops.XML:DIRECT)"},
        KelRefusalCase{"INDIRECT",
                       "Exception >Reference loop : FIRST on file : desc-loops.XML refers to itself through "
                       "the reference at line 12 (desc-loops.XML:INDIRECT > desc-loops.XML:FIRST > "
                       "desc-loops.XML:SECOND > desc-loops.XML:FIRST)"},
        KelRefusalCase{"THROUGH_FILE",
                       "Exception >Reference loop : THROUGH_FILE on file : desc-loops.XML refers to "
                       "itself through the reference at line 13 (desc-loops.XML:THROUGH_FILE > "
                       "desc-loops.XML:THROUGH_FILE)"},
        KelRefusalCase{"ACROSS_FILES",
                       "Exception >Reference loop : ACROSS_FILES on file : desc-loops.XML refers to "
                       "itself through the reference at line 3 (desc-loops.XML:ACROSS_FILES > "
                       "desc-loops-other.XML:SYS_ROOT > desc-loops.XML:ACROSS_FILES)"}),
    [](const testing::TestParamInfo<KelRefusalCase>& caseInfo) { return std::string(caseInfo.param.key); });

TEST(KelStreamXML, TagsInAnyCaseMakeTheirKinds)
{
    KelXmlScope scope;
    Tree root(CAppStreamXML::Load(QStringLiteral("desc-tags"), nullptr, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(root);
    // Pairs a child's key with the class expected for it. DUMMY makes an array, whereas DUMMYREF
    // gives a CAppParamValue like PARAMREF.
    const std::pair<const char*, const char*> kinds[] = {
        {"LINK", "CAppParamGroup"},
        {"PAGE", "CAppParamGroup"},
        {"RESOURCES", "CAppParamGroup"},
        {"FILTER", "CAppParamListKey"},
        {"LISTKEY", "CAppParamListKey"},
        {"DEFINE", "CAppParamValue"},
        {"DUMMY", "CAppParamArray"},
        {"PARAMREF", "CAppParamValue"},
        {"DUMMYREF", "CAppParamValue"},
        {"PARAM", "CAppParamValue"},
        {"BY_CLASS_NAME", "CAppParamNumeric"},
    };
    // Comparing the count with the table makes an unlisted child fail the test, so a child added
    // to the fixture needs a row here.
    ASSERT_EQ(root->GetCount(), std::size(kinds)) << "a child without a Key is not read";
    for (const auto& [key, className] : kinds)
        EXPECT_EQ(Text(At(*root, QString::fromUtf8(key))->GetClassName()), className) << key;
    EXPECT_EQ(AtAs<CAppParamListKey>(*root, QStringLiteral("FILTER"))->GetCount(), 1u);
}

TEST(KelStreamXML, DefinitionUsedTwiceInOneTreeIsNoLoop)
{
    KelXmlScope scope;
    // This root shares its file with the loops and must still load. A repeated definition is a
    // loop only when it turns up again inside itself, so the check has to follow the chain of open
    // definitions and not everything used so far.
    Tree root(CAppStreamXML::Load(QStringLiteral("desc-loops"), nullptr, QStringLiteral("SIBLINGS")));
    ASSERT_TRUE(root);
    EXPECT_EQ(Text(At(*root, QStringLiteral("ONE"))->GetFmtValue()), "1");
    auto* two = AtAs<CAppParamGroup>(*root, QStringLiteral("TWO"));
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->GetCount(), 1u);
    EXPECT_EQ(Text(two->GetKeyAt(0)), "LEAF");
}

TEST(KelStreamXML, DeveloperFlagReachesTheResourcesOnlyWithLeftControl)
{
    KelXmlScope scope;
    KelTestHost host;
    CAppResources without;
    without.Init();
    Tree first(CAppStreamXML::Load(QStringLiteral("desc-kinds"), &without, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(first);
    EXPECT_FALSE(without.IsFlagsEnable(CAppParam::FLAG_DEVELOPER));

    // The key goes down between two otherwise equal loads, so a difference in the flag can come
    // from nothing else. The second load uses new resources, so nothing from the first can carry
    // over.
    host.keysDown.insert(CAppHostInterface::KEY_LEFT_CONTROL);
    CAppResources with;
    with.Init();
    with.SetKey(QStringLiteral("KEPT"));
    Tree second(CAppStreamXML::Load(QStringLiteral("desc-kinds"), &with, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(second);
    EXPECT_TRUE(with.IsFlagsEnable(CAppParam::FLAG_DEVELOPER));
    EXPECT_EQ(Text(with.GetKey()), "KEPT");
}

TEST(KelStreamXML, NothingIsLoadedWithoutANameOrTheSchema)
{
    KelTestClassScope classes(kTestClasses);
    {
        KelXmlFolders folders(kelXmlFixtureFolder());
        // An empty name is answered with null and without an exception, unlike the missing schema
        // below, which raises.
        EXPECT_EQ(CAppStreamXML::Load(QString(), nullptr, QStringLiteral("SYS_ROOT")), nullptr);
    }
    // Without its schema the load raises, naming the schema file it tried.
    korvo::test::ScopedTempDir schemas;
    const std::string schema = (schemas / "KORVO_schDescription.xdr").string();
    {
        KelXmlFolders folders(kelXmlFixtureFolder(), kelFolderText(schemas.path()));
        EXPECT_EQ(kelRaisedMessage([] {
                      // Load hands over ownership through a raw pointer. The delete covers a load
                      // that unexpectedly succeeds, and does nothing for null.
                      delete CAppStreamXML::Load(QStringLiteral("desc-kinds"), nullptr,
                                                 QStringLiteral("SYS_ROOT"));
                  }),
                  "Exception >The schema file " + schema + " cannot be opened: No such file or directory");
    }
    // The schema file can now be opened, but its element is never closed. The load therefore gets
    // past the first refusal and reaches the second one, about form.
    korvo::test::writeFileText(schemas / "KORVO_schDescription.xdr", "<Schema>");
    {
        KelXmlFolders folders(kelXmlFixtureFolder(), kelFolderText(schemas.path()));
        EXPECT_EQ(kelRaisedMessage([] {
                      delete CAppStreamXML::Load(QStringLiteral("desc-kinds"), nullptr,
                                                 QStringLiteral("SYS_ROOT"));
                  }),
                  "Exception >The schema file " + schema + " is not well formed");
    }
}

TEST(KelStreamXML, DescriptionFixturesAreJudgedByXmllint)
{
    KEL_REQUIRE_XMLLINT();
    // The list is written out because the fixture folder also holds a description that is
    // malformed on purpose. A new well-formed fixture has to be added here by hand. The two saved
    // files are the expected output of the save tests.
    for (const char* name : {"desc-kinds.xml", "desc-members.xml", "desc-refs-main.xml", "desc-refs-part.xml",
                             "desc-errors.xml", "desc-loops.xml", "desc-loops-other.xml", "desc-tags.xml",
                             "desc-profiles.xml", "saved-kinds.xml", "saved-members.xml"}) {
        const KelXmllintResult judged = kelXmllint(kelXmlFixtureFolder() + QString::fromUtf8(name));
        EXPECT_EQ(judged.exitCode, 0) << name << ": " << judged.messages.toStdString();
    }
}

class KelStreamXMLSave : public testing::TestWithParam<const char*>
{
};

TEST_P(KelStreamXMLSave, WritesTheLoadedTreeByteExactAndReadsItBack)
{
    KelXmlScope scope;
    // The parameter forms both file names: kinds loads desc-kinds and is compared with
    // saved-kinds.xml.
    const QString name = QString::fromUtf8(GetParam());
    Tree loaded(CAppStreamXML::Load(QStringLiteral("desc-") + name, nullptr, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(loaded);

    korvo::test::ScopedTempDir folder;
    std::filesystem::copy_file(std::filesystem::path(kelXmlFixtureFolder().toStdString()) /
                                   "KORVO_schDescription.xdr",
                               folder / "KORVO_schDescription.xdr");
    // Takes over from the fixture folders of the scope once the source tree is loaded, so that
    // Save writes into the temporary folder and the later Load reads from there. That load needs
    // the schema, hence the copy above.
    KelXmlFolders folders(kelFolderText(folder.path()), kelFolderText(folder.path()));
    ASSERT_EQ(CAppStreamXML::Save(QStringLiteral("saved"), loaded.get()), 1);
    const std::string saved = korvo::test::readFileText(folder / "saved.xml");
    EXPECT_EQ(saved, korvo::test::readFileText(std::filesystem::path(kelXmlFixtureFolder().toStdString()) /
                                               ("saved-" + name.toStdString() + ".xml")));
    // The byte comparison above works without outside tools; xmllint is an additional check where
    // it is installed.
    if (korvo::test::haveProgram("xmllint")) {
        const KelXmllintResult judged =
            kelXmllint(kelFolderText(folder.path()) + QStringLiteral("saved.xml"));
        EXPECT_EQ(judged.exitCode, 0) << judged.messages.toStdString();
    }

    // What was written reads back into the same tree, written the same way;
    // but a flag word is written as its set bits alone, so a bit that a
    // class sets by default and the tree had cleared comes back.
    Tree reread(CAppStreamXML::Load(QStringLiteral("saved"), nullptr, QStringLiteral("SYS_ROOT")));
    ASSERT_TRUE(reread);
    if (name == QLatin1String("members")) {
        auto* words = AtAs<KelXmlWordsParam>(*reread, QStringLiteral("WORDS"));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(quint32(words->m_Bits), 9u);
        // The reread word is 9: bit 3 from the file, which is 8, plus the default bit 0, which is
        // 1. Setting it back to 8 restores the state that was first saved; otherwise the second
        // file would also list bit 0 and differ.
        words->m_Bits = CAppTools::Flags(8);
    }
    // Written under a second name, so that the first file stays available for the comparison.
    ASSERT_EQ(CAppStreamXML::Save(QStringLiteral("again"), reread.get()), 1);
    EXPECT_EQ(korvo::test::readFileText(folder / "again.xml"), saved);
}

INSTANTIATE_TEST_SUITE_P(Trees, KelStreamXMLSave, testing::Values("kinds", "members"),
                         [](const testing::TestParamInfo<const char*>& caseInfo) {
                             return std::string(caseInfo.param);
                         });

TEST(KelStreamXML, SaveAnswersZeroForNoNameOrNoFolder)
{
    CAppParamGroup group;
    group.SetKey(QStringLiteral("SYS_ROOT"));
    EXPECT_EQ(CAppStreamXML::Save(QString(), &group), 0);
    korvo::test::ScopedTempDir folder;
    // The subfolder is never created, so Save has nowhere to write. It reports this with 0 and
    // does not raise, as it does for an empty name.
    KelXmlFolders folders(kelFolderText(folder.path() / "missing"));
    EXPECT_EQ(CAppStreamXML::Save(QStringLiteral("tree"), &group), 0);

    KelXmlFolders here(kelFolderText(folder.path()));
    // A null group is not a failure: Save answers 1 and writes a document whose root element is
    // empty.
    ASSERT_EQ(CAppStreamXML::Save(QStringLiteral("empty"), nullptr), 1);
    EXPECT_EQ(korvo::test::readFileText(folder / "empty.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Description/>\n");
}
