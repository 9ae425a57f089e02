/*
 * Writes EDS parameters to binary and XML streams and checks what comes out, both the bytes and
 * the order of the member names. Two helpers fill a group with recognisable values. The tests save
 * that group, then load the binary form back and read it through getters, or hand the XML to the
 * external xmllint program and compare names. Tests that load a binary file first bind the classes
 * through ClassScope, while the test that only saves XML runs without it. The last test uses no
 * streams: it checks that class registrations agree with their load rows and build the expected
 * resource profiles.
 */
#include "CAppStreamBin.h"
#include "CAppStreamXML.h"
#include "CAppToolsXML.h"
#include "UserEdsClassScope.h"
#include "UserEdsTestSupport.h"
#include "UserParamAssembly.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamProx.h"
#include "UserParamRack.h"
#include "UserParamString.h"
#include "UserParamVariant.h"
#include "UserParamFromEds.h"
#include "UserParamNumAndEnum.h"
#include "UserParamRegistrations.h"
#include "BaseRegistrations.h"
#include "CAppException.h"
#include "CAppResources.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <filesystem>

namespace {

using usereds::test::ClassScope;
using usereds::test::DeviceParams;
using usereds::test::EntryFields;

// One parameter of each class, every member away from its initial value.
void FillParams(DeviceParams& device)
{
    // These four go through the EDS loader, and their class follows from the entry's fields:
    // Param1 with type 0xC7 comes back as a CUserParamNumericEIP, Param2 with 0xD0 as a string and
    // Param3 with 0xDC as a path. CreateParamFromEds also puts the object into device.params,
    // where the tests find it by its key.
    for (const char* entry : {
             "Param1 = 0, 6, \"20 0F 24 01 30 01\", 0x0044, 0xC7, 2, \"Speed\", \"rpm\", \"help\", 0, 9000, "
             "1234, "
             "2, 10, 3, -4, , , , , 1;",
             "Param2 = 0, 1, \"20 01\", 0x0010, 0xD0, 0, \"Name\", \"\", \"\", 2, 8, \"AB\";",
             "Param3 = 0, 2, \"20 01\", 0, 0xDC, 0, \"Path\", \"\", \"\", 2, 4, \"0A 0B\";",
             "Param4 = 0, 1, \"20 02\", 0, 0xD1, 1, \"Bits\", \"\", \"\", 0, 3, 2;",
         }) {
        QStringList fields = EntryFields(entry);
        CAppParam* param = nullptr;
        quint16 descriptor = 0;
        int warning = 0;
        QString message;
        // On failure ASSERT_EQ returns from the enclosing function, so this helper has to return
        // void and hands its results over through the group.
        ASSERT_EQ(CreateParamFromEds(fields, device.params, message, param, descriptor, warning), 1) << entry;
    }
    // Param5 and Param6 are built directly, so their values reach the streams without passing the
    // EDS parser. The order of the entries counts: the binary test expects Slow before Fast.
    auto* named = new CUserParamNumAndEnum(QStringLiteral("Mode"));
    named->SetEdsAttributes(2, 1, QStringLiteral("20 01"), 0x0100, 0xC7, CAppVariant::VT_UI2, 1, 1, 1, 0, 0,
                            10);
    named->AddEntry(CAppVariant(quint32(1)), QStringLiteral("Slow"));
    named->AddEntry(CAppVariant(quint32(2)), QStringLiteral("Fast"));
    device.params->SetAt(QStringLiteral("Param5"), named);
    auto* bits = new CUserParamEnumSingleEIP(QStringLiteral("Flags"));
    bits->AddEntry(0, QStringLiteral("Flags-bit 0"));
    bits->SetEdsAttributes(1, 2, QStringLiteral("20 01"), 0x10, CAppVariant::VT_UI1, 0xD1);
    bits->SetCurrentValue(1);
    bits->SetDefaultValue(1);
    bits->SetMinValue(0);
    device.params->SetAt(QStringLiteral("Param6"), bits);
}

std::filesystem::path Fixture(const char* name)
{
    // Expected files are read from the source tree; the files the tests write go to temporary
    // folders.
    return korvo::test::sourceDir() / "protocol/src/params/tests/data" / name;
}

TEST(EdsParamStreams, BinaryStreamBytesAndRoundTrip)
{
    ClassScope classes;
    ASSERT_EQ(classes.bound, 1);
    DeviceParams device;
    FillParams(device);
    korvo::test::ScopedTempDir folder;
    const QString file = QString::fromStdString((folder / "params.bin").string());
    CAppStreamBin::Save(device.params, file);
    // Compares the whole file, so a change to the member order, a field width or a streamed value
    // in FillParams shows up here, and the stored bytes then have to change with it. EXPECT lets
    // the test go on to the loaded values, which help to narrow a difference down.
    EXPECT_EQ(korvo::test::readFileBytes(folder / "params.bin"),
              korvo::test::readFileBytes(Fixture("eds-params.bin")));

    // The raw pointer from Load goes straight into a unique_ptr, so the group is also freed when a
    // later ASSERT leaves the test early.
    std::unique_ptr<CAppParamGroup> loaded(CAppStreamBin::Load(file));
    ASSERT_TRUE(loaded);
    CAppParam* found = nullptr;
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Param1"), found));
    // The static_cast below checks nothing at run time, so the class name is settled first, and
    // with an ASSERT.
    ASSERT_EQ(found->GetClassName(), QStringLiteral("CUserParamNumericEIP"));
    auto* numeric = static_cast<CUserParamNumericEIP*>(found);
    EXPECT_EQ(numeric->GetCIPPath(), QStringLiteral("20 0F 24 01 30 01"));
    EXPECT_EQ(numeric->GetScalingOffset(), -4);
    EXPECT_EQ(numeric->GetDecimalPrecision(), 1);
    EXPECT_EQ(numeric->GetEdsType(), 0xC7u);
    int scaled = 0;
    // Param1 holds 1234 with multiplier 2, divisor 10, base 3, offset -4 and one decimal: (1234 -
    // 4) * 2 * 3 / 10 = 738, and moving the point one place gives 73.8.
    EXPECT_EQ(numeric->FormatScaledValue(numeric->GetVariant(), scaled), QStringLiteral("73.8"));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Param5"), found));
    auto* named = static_cast<CUserParamNumAndEnum*>(found);
    QStringList names;
    named->GetValueTexts(names);
    EXPECT_EQ(names, (QStringList{"Slow", "Fast"}));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Param6"), found));
    auto* bits = static_cast<CUserParamEnumSingleEIP*>(found);
    // FillParams sets no maximum for Param6, so this is the value the object has by itself, and it
    // must survive the stream too.
    EXPECT_EQ(bits->GetMaxValue(), 0xFFFFFFFFu);
    EXPECT_EQ(bits->GetCurrentValue(), 1u);
    EXPECT_EQ(bits->GetKelType(), quint32(CAppVariant::VT_UI1));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Param3"), found));
    EXPECT_EQ(static_cast<CUserParamPath*>(found)->GetDefaultBytes(), QByteArray("\x0A\x0B", 2));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Param2"), found));
    EXPECT_EQ(static_cast<CUserParamString*>(found)->GetDefaultText(), QStringLiteral("AB"));
}

// The member names of one parameter's element, in document order, as
// xmllint reads them.
QStringList XmlMembers(const QString& file, const QString& key)
{
    QProcess xmllint;
    // The key goes into the XPath between single quotes just as it is, so it must not contain one
    // itself.
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"), QStringLiteral("//Param[@Key='%1']/*/@Name").arg(key), file});
    // Blocks for at most ten seconds. The result is not looked at: without output the list stays
    // empty, and the size check in the callers then fails the test.
    xmllint.waitForFinished(10000);
    QStringList names;
    // xmllint prints an attribute as Name="m_strPath", so the text between the first and second
    // quotation mark is the member name. This relies on one attribute per line.
    for (const QString& line :
         QString::fromUtf8(xmllint.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names.append(line.section(u'"', 1, 1));
    return names;
}

TEST(EdsParamStreams, XmlStreamNamesEveryMemberInOrder)
{
    if (!korvo::test::haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint not installed; skipping";
    DeviceParams device;
    FillParams(device);
    korvo::test::ScopedTempDir folder;
    // The output folder is state shared through static calls, so the former path is kept and put
    // back after the save. Save gets only the bare name "params"; the slash appended to the folder
    // makes the result the params.xml that is read below.
    const QString formerPath = CAppToolsXML::GetPath();
    CAppToolsXML::SetPath(QString::fromStdString(folder.path().string()) + u'/');
    ASSERT_EQ(CAppStreamXML::Save(QStringLiteral("params"), device.params), 1);
    CAppToolsXML::SetPath(formerPath);
    const QString file = QString::fromStdString((folder / "params.xml").string());
    // The numeric members in stream order. Param5 reuses the list as its beginning, since its
    // class writes the same ten names before its own two arrays, twelve in all.
    const QStringList numeric{
        "m_byPathSize",      "m_strCIPPath",   "m_wDescriptor",    "m_wScalingMultiplier",
        "m_wScalingDivider", "m_wScalingBase", "m_nScalingOffset", "m_byDecimalPrecision",
        "m_wDataSize",       "m_nEdsType"};
    // The key selects the Param element, and members lists the names which that element must end
    // with.
    struct Case
    {
        const char* key;
        QStringList members;
    };
    const Case cases[] = {
        {"Param1", numeric},
        {"Param2",
         {"m_strCIPPath", "m_byCIPPathSize", "m_dwMinSizeString", "m_dwMaxSizeString", "m_wDescriptor",
          "m_strDefaultValue"}},
        {"Param3",
         {"m_strCIPPath", "m_byCIPPathSize", "m_dwMinSizePath", "m_dwMaxSizePath", "m_wDescriptor",
          "m_oByteArrayDefault"}},
        {"Param5", numeric + QStringList{"m_strValueArray", "m_dwValueArray"}},
        {"Param6",
         {"m_byPathSize", "m_strCIPPath", "m_wDescriptor", "m_wDataSize", "m_nKelType", "m_nEdsType",
          "m_dwCurrentValue", "m_dwDefaultValue", "m_dwMinValue", "m_dwMaxValue"}},
    };
    for (const Case& c : cases) {
        const QStringList names = XmlMembers(file, QString::fromLatin1(c.key));
        // Only the tail is compared, because an element may hold other names ahead of those
        // listed: if 15 were read for Param5, its twelve would start at index 3. The size check
        // keeps that start index from going negative.
        ASSERT_GE(names.size(), c.members.size()) << c.key;
        EXPECT_EQ(names.mid(names.size() - c.members.size()), c.members) << c.key;
    }
}

// A rack and a proxy entry away from their initial values.
void FillKeyingEntries(CAppParamGroup* group)
{
    // The rack is put into the group first and filled through the pointer SetAt returns, while the
    // proxy below is filled first and added afterwards. Both orders must reach the streams alike.
    auto* rack = static_cast<CUserParamRack*>(group->SetAt(QStringLiteral("Rack1"), new CUserParamRack));
    int errorId = 0;
    ASSERT_EQ(rack->LoadFromEds(EntryFields("Rack1 = 1, 12, 0x0203, 2, 5, , , , 1, 3;"), errorId), 1);
    auto* proxy = new CUserParamProx(QStringLiteral("ProxyAssem1"));
    proxy->SetArrayFields(EntryFields("ProxyAssem1 = \"In\", , 4, , , , Param1;"));
    proxy->SetArrayOrigin(QByteArray(1, 0x01)); // an empty array has no element in XML
    group->SetAt(QStringLiteral("ProxyAssem1"), proxy);
    auto* variant = new CUserParamVariant;
    // The sixth field is the switch. After it come pairs of a value and an entry name: 1 goes with
    // Param5 and 2 with Assem7.
    ASSERT_EQ(variant->LoadFromEds(EntryFields("Variant1 = \"V\", , , , , Param4:2, 1, Param5, 2, Assem7;"),
                                   errorId),
              1);
    group->SetAt(QStringLiteral("Variant1"), variant);
    auto* assembly =
        static_cast<CUserParamAssembly*>(group->SetAt(QStringLiteral("Assem1"), new CUserParamAssembly));
    // From the seventh field on, the members come as pairs of size and reference: 8 with Param1, 0
    // with Variant1.
    assembly->LoadFromEds(EntryFields("Assem1 = \"A\", \"20 04\", 4, 1, , , 8, Param1, 0, Variant1;"));
    assembly->SetOrigins(128, 128, 0, false);
}

TEST(EdsParamStreams, KeyingEntriesRoundTripWithTheirMembers)
{
    ClassScope classes;
    ASSERT_EQ(classes.bound, 1);
    CAppParamGroup group;
    FillKeyingEntries(&group);
    korvo::test::ScopedTempDir folder;
    const QString file = QString::fromStdString((folder / "keying.bin").string());
    CAppStreamBin::Save(&group, file);
    std::unique_ptr<CAppParamGroup> loaded(CAppStreamBin::Load(file));
    ASSERT_TRUE(loaded);
    CAppParam* found = nullptr;
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Rack1"), found));
    ASSERT_EQ(found->GetClassName(), QStringLiteral("CUserParamRack"));
    QString name;
    static_cast<CUserParamRack*>(found)->GetEdsFileName(name);
    // The name strings the keying fields together in hexadecimal: vendor 1 as 0001, product type
    // 12 as 000C, code 0x0203 as 0203, then the revisions 2 and 5 as 02 and 05.
    EXPECT_EQ(name, QStringLiteral("0001000C02030205.eds"));
    EXPECT_EQ(static_cast<CUserParamRack*>(found)->GetLegalSlots(), (QList<quint32>{1, 3}));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("ProxyAssem1"), found));
    ASSERT_EQ(found->GetClassName(), QStringLiteral("CUserParamProx"));
    QStringList tokens;
    static_cast<CUserParamProx*>(found)->GetArrayFields(tokens);
    // Comparing with the freshly split entry shows that the blank fields keep their places too,
    // not just the filled ones.
    EXPECT_EQ(tokens, EntryFields("ProxyAssem1 = \"In\", , 4, , , , Param1;"));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Variant1"), found));
    ASSERT_EQ(found->GetClassName(), QStringLiteral("CUserParamVariant"));
    auto* variant = static_cast<CUserParamVariant*>(found);
    EXPECT_EQ(variant->GetSwitch(), QStringLiteral("Param4:2"));
    EXPECT_EQ(variant->GetSelectionValues(), (QList<quint32>{1, 2}));
    EXPECT_EQ(variant->GetSelectionEntries(), (QStringList{"Param5", "Assem7"}));
    ASSERT_TRUE(loaded->GetAt(QStringLiteral("Assem1"), found));
    ASSERT_EQ(found->GetClassName(), QStringLiteral("CUserParamAssembly"));
    auto* assembly = static_cast<CUserParamAssembly*>(found);
    EXPECT_EQ(assembly->GetMemberReferences(), (QStringList{"Param1", "Variant1"}));
    // One byte per member, in the order of the references: 0x82 for Param1 and 0x85 for Variant1.
    EXPECT_EQ(assembly->GetMemberKinds(), QByteArray::fromHex("8285"));
    EXPECT_EQ(assembly->GetMemberSizes(), (QList<quint32>{8, 0}));
    EXPECT_EQ(assembly->GetPath(), QStringLiteral("20 04"));
    EXPECT_EQ(assembly->GetPathOrigin(), 128);
    EXPECT_EQ(assembly->GetSizeOrigin(), 128);

    // Stands after the binary checks, so those also run on machines without xmllint.
    if (!korvo::test::haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint not installed; skipping the XML member order";
    const QString formerPath = CAppToolsXML::GetPath();
    CAppToolsXML::SetPath(QString::fromStdString(folder.path().string()) + u'/');
    ASSERT_EQ(CAppStreamXML::Save(QStringLiteral("keying"), &group), 1);
    CAppToolsXML::SetPath(formerPath);
    const QString xml = QString::fromStdString((folder / "keying.xml").string());
    const std::pair<const char*, QStringList> cases[] = {
        {"Rack1", {"VendorID", "ProductType", "ProductCode", "MajorRevision", "MinorRevision", "LegalSlot"}},
        {"ProxyAssem1", {"m_strArrayFields", "m_oArrayOrigin"}},
        {"Variant1", {"m_dwSelectionValueArray", "m_strSelectionEntry", "m_strSwitch"}},
        {"Assem1",
         {"m_strPath", "m_strSize", "m_strDescriptor", "m_strMemberReferenceArray", "m_byRefArray",
          "m_dwMemberSizeArray", "m_bySizeOrigin", "m_byDescOrigin", "m_byPathOrigin"}},
    };
    for (const auto& [key, members] : cases) {
        const QStringList names = XmlMembers(xml, QString::fromLatin1(key));
        ASSERT_GE(names.size(), members.size()) << key;
        EXPECT_EQ(names.mid(names.size() - members.size()), members) << key;
    }
}

TEST(EdsParamRegistration, JoinsTheLoadRowsAndMakesTheProfiles)
{
    // The row number is shared by the registration and its load row. The link is the name expected
    // under SYS_LINK_0, or null where the profile is empty.
    struct Case
    {
        int row;
        const char* className;
        const char* link;
    };
    const Case cases[] = {{74, "CUserParamAssembly", nullptr},
                          {75, "CUserParamConnection", nullptr},
                          {76, "CUserParamEnumSingleEIP", "EnumSingle"},
                          {77, "CUserParamNumAndEnum", "NumAndEnum"},
                          {78, "CUserParamNumericEIP", "NumEIP"},
                          {79, "CUserParamPath", "Array"},
                          {80, "CUserParamProx", nullptr},
                          {81, "CUserParamRack", nullptr},
                          {82, "CUserParamString", "String"},
                          {83, "CUserParamVariant", nullptr}};
    for (const Case& c : cases) {
        const CAppDynamic::ST_REGISTRATION* registration = GetEdsParamRegistration(c.row);
        ASSERT_NE(registration, nullptr) << c.row;
        // The row found is an iterator into this list, so the list has to stay alive until the
        // alias is read at the end of the pass.
        const auto rows = GetLoadRows();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const ST_LOAD_ROW& r) {
            return r.m_nKind == ST_LOAD_ROW::REGISTRATION && r.m_nRow == c.row;
        });
        ASSERT_NE(row, rows.end());
        // Name and alias exist twice, in the registration record and in the load row, and the two
        // places must agree.
        EXPECT_EQ(registration->m_pRecord->m_pfnGetRuntimeClass()->GetClassName(),
                  QString::fromUtf16(row->m_lpszName));
        EXPECT_EQ(QString::fromUtf16(registration->m_pRecord->m_lpszAlias),
                  QString::fromUtf16(row->m_lpszAlias));

        // A fresh object for each row, so a profile found in it can only come from this row's init
        // function.
        CAppResources resources;
        registration->m_pRecord->m_pfnResourcesInit(&resources);
        CAppParamGroup* profile = resources.TakenProfile(QString::fromLatin1(c.className));
        ASSERT_NE(profile, nullptr) << c.className;
        if (!c.link)
            continue; // the profiles of assemblies, connections, proxies, racks and variants are empty
        CAppParam* link = nullptr;
        ASSERT_TRUE(profile->GetAt(QStringLiteral("SYS_LINK_0"), link)) << c.className;
        EXPECT_EQ(link->GetName(), QString::fromLatin1(c.link));
        CAppParam* icon = nullptr;
        ASSERT_TRUE(profile->GetAt(QStringLiteral("SYS_ICON_VALUE"), icon));
        const QString alias = QString::fromUtf16(row->m_lpszAlias);
        EXPECT_EQ(icon->GetName(), alias);
        // The RO and EX images are each compared with this index but not with each other, so those
        // two may share an image.
        const int plain = resources.GetImageIndex(alias, QString());
        EXPECT_NE(resources.GetImageIndex(alias, QStringLiteral("RO")), plain);
        EXPECT_NE(resources.GetImageIndex(alias, QStringLiteral("EX")), plain);
    }
    // 73 and 84 lie just outside the rows 74 to 83 and pin both ends of the range: a row beyond it
    // gives null, not a neighbour.
    EXPECT_EQ(GetEdsParamRegistration(73), nullptr);
    EXPECT_EQ(GetEdsParamRegistration(84), nullptr);
    try {
        GetEdsParamRegistration(78)->m_pRecord->m_pfnResourcesInit(nullptr);
        ADD_FAILURE() << "no fault raised";
    } catch (const CAppException& fault) {
        EXPECT_TRUE(fault.GetMessageW().endsWith(QStringLiteral("Bad pointer")))
            << fault.GetMessageW().toStdString();
        EXPECT_EQ(fault.GetPrgFile(), QStringLiteral("src\\user\\UserParamNumericEIP"));
        EXPECT_EQ(fault.GetPrgLine(), 29u);
    }
}

} // namespace
