// The keyword tables of the device library as the analyser reads them:
// every section and standard keyword of the real EDS files, the keys the
// code relies on with their reader types, the entries of rackopt.qx, and
// the keys the fast analysis must give the library list.

#include "LibraryDescription.h"
#include "ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

namespace korvo::shipped {
namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

const QString kFull = QStringLiteral("KEY_EDS_LIST_FULL");
const QString kFast = QStringLiteral("KEY_EDS_LIST_FAST");

class LibraryKeywords : public ::testing::Test
{
protected:
    LibraryLink library;
    std::map<QString, Keyword> full = keywordTable(library.link(), kFull);
    std::map<QString, Keyword> fast = keywordTable(library.link(), kFast);
};

// Whether the reader type reads "keyword number = ..." entries (the "=" as
// the third token) rather than "keyword = ..." ones.
bool readsNumberedEntries(qint32 type)
{
    return (type >= 3 && type <= 12) || type >= 15;
}

// The key a statement of the section is looked up under.
QString lookupKey(const EdsEntry& entry)
{
    return entry.section == QLatin1String("Port") && entry.keyword.startsWith(QLatin1String("Port"))
               ? QStringLiteral("Portx")
               : entry.keyword;
}

TEST_F(LibraryKeywords, TheFullTableKnowsEverySectionAndStandardKeywordOfTheRealFiles)
{
    KORVO_REQUIRE_SHARED_EDS();
    ASSERT_FALSE(full.empty());
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        const EdsContent content = readEdsContent(QString::fromStdString(file.string()));
        ASSERT_FALSE(content.sections.isEmpty());
        for (const QString& section : content.sections) {
            if (isVendorKeyword(section))
                continue;
            ASSERT_TRUE(full.count(section)) << "section " << text(section);
            EXPECT_EQ(full.at(section).type, 0) << text(section);
        }
        for (const EdsEntry& entry : content.entries) {
            const QString key = lookupKey(entry);
            if (isVendorKeyword(key))
                continue;
            ASSERT_TRUE(full.count(key)) << text(entry.section) << ": keyword " << text(key);
            EXPECT_EQ(readsNumberedEntries(full.at(key).type),
                      !entry.number.isEmpty() || key == QLatin1String("Portx"))
                << text(key) << " has a reader of the other kind of entries";
        }
    }
}

struct RequiredKeyword
{
    const char* key;
    qint32 type;
    bool inFast;
};

// The sections and keywords the code reads, with the reader that must
// handle them; the fast table holds those the library list records.
const RequiredKeyword kRequired[] = {
    {"File", 0, true},
    {"Device", 0, true},
    {"DeviceClassification", 0, true},
    {"Modular", 0, true},
    {"Params", 0, true},
    {"Assembly", 0, true},
    {"ConnectionManager", 0, true},
    {"Port", 0, true},
    {"DescText", 1, true},
    {"CreateDate", 1, true},
    {"CreateTime", 1, true},
    {"Revision", 1, true},
    {"VendCode", 2, true},
    {"ProdType", 2, true},
    {"ProdCode", 2, true},
    {"MajRev", 2, true},
    {"MinRev", 2, true},
    {"VendName", 1, true},
    {"ProdTypeStr", 1, true},
    {"ProdName", 1, true},
    {"Catalog", 1, true},
    {"579_Generic", 2, true},
    {"579_AdvanceGeneric", 2, true},
    {"579_GenericDisplayAll", 2, true},
    {"243_GenericDisplayAll", 2, true},
    {"Class", 3, true},
    {"Width", 13, true},
    {"DefineSlotsInRack", 2, true},
    {"Rack", 11, true},
    {"ExternalID", 1, true},
    {"GenericID", 1, true},
    {"SlotDisplayRule", 1, false},
    {"Query", 14, false},
    {"Portx", 4, false},
    {"Param", 5, false},
    {"Enum", 6, false},
    {"Fixed", 18, false},
    {"Group", 7, false},
    {"ProxyParam", 12, false},
    {"ProxiedParam", 12, false},
    {"ProxyEnum", 12, false},
    {"ProxiedEnum", 12, false},
    {"ProxyParamSizeAdder", 12, false},
    {"Assem", 9, false},
    {"Variant", 10, false},
    {"ProxyAssem", 12, false},
    {"ProxyAssemExa", 12, false},
    {"ProxiedAssem", 12, false},
    {"ProxiedAssemExa", 12, false},
    {"Connection", 8, false},
    {"ProxyConnect", 8, false},
    {"ProxiedConnect", 8, false},
    {"579_Adapter_1734_Connection", 8, false},
    {"579_Adapter_1794_Connection", 8, false},
    {"579_1734_Assem", 9, false},
    {"579_1794_Assem", 9, false},
    {"TSpec", 15, false},
    {"ENetQCT", 16, false},
};

TEST_F(LibraryKeywords, EveryKeyTheCodeReadsHasItsReader)
{
    for (const RequiredKeyword& required : kRequired) {
        const QString key = QString::fromUtf8(required.key);
        ASSERT_TRUE(full.count(key)) << required.key;
        EXPECT_EQ(full.at(key).type, required.type) << required.key;
        if (required.inFast) {
            ASSERT_TRUE(fast.count(key)) << required.key << " is not in the fast table";
            EXPECT_EQ(fast.at(key).type, required.type) << required.key;
        }
    }
}

TEST_F(LibraryKeywords, EveryEntryHasAReaderTypeAndADisplayName)
{
    for (const auto* table : {&full, &fast}) {
        for (const auto& [key, keyword] : *table) {
            EXPECT_GE(keyword.type, 0) << text(key);
            EXPECT_LE(keyword.type, 18) << text(key);
            EXPECT_FALSE(keyword.name.isEmpty()) << text(key);
        }
    }
}

// Reading stops after the header of the last known section a file holds:
// no real file may hold every section a table knows, or the entries of its
// last section would be lost.
TEST_F(LibraryKeywords, NoRealFileHoldsEverySectionATableKnows)
{
    KORVO_REQUIRE_SHARED_EDS();
    for (const auto* table : {&full, &fast}) {
        QSet<QString> sections;
        for (const auto& [key, keyword] : *table) {
            if (keyword.type == 0)
                sections.insert(key);
        }
        for (const auto& file : korvo::test::sharedEdsFiles()) {
            const QStringList held = readEdsContent(QString::fromStdString(file.string())).sections;
            qsizetype known = 0;
            for (const QString& section : held)
                known += sections.contains(section) ? 1 : 0;
            EXPECT_LT(known, sections.size()) << file.filename().string();
        }
    }
}

// Groups compare keys without regard to case: two spellings of one
// keyword would leave only the later one in the table.
TEST_F(LibraryKeywords, NoKeyIsWrittenTwiceInAnyCase)
{
    XmlFile description(protocolSourceFolder() + QStringLiteral("lib_tcp.xml"));
    ASSERT_TRUE(description.isLoaded()) << text(description.error());
    for (const QString& table : {kFull, kFast}) {
        QSet<QString> seen;
        const auto entries =
            description.select(QStringLiteral("Group/Group[@Key='") + table + QStringLiteral("']/*"));
        EXPECT_FALSE(entries.empty()) << text(table);
        for (xmlNode* entry : entries) {
            const QString key = attributeOf(entry, QStringLiteral("Key")).value_or(QString()).toUpper();
            EXPECT_FALSE(seen.contains(key)) << text(table) << ": " << text(key);
            seen.insert(key);
        }
        EXPECT_EQ(static_cast<size_t>(seen.size()), table == kFull ? full.size() : fast.size());
    }
}

// One keyword map serves every section: "Enum" reads the value and text
// pairs of the Params section and, while the EnumPar section is open, its
// lists of texts; the fast analysis reads no parameter and opens no EnumPar.
TEST_F(LibraryKeywords, EnumReadsBothSectionsOfEnumerationsInTheFullTable)
{
    ASSERT_EQ(full.count(QStringLiteral("EnumPar")), 1u);
    EXPECT_EQ(full.at(QStringLiteral("EnumPar")).type, 0);
    EXPECT_EQ(full.at(QStringLiteral("Enum")).type, 6);
    EXPECT_EQ(fast.count(QStringLiteral("EnumPar")), 0u);
}

TEST_F(LibraryKeywords, EveryEntryOfTheRackOptimizationTemplateIsKnown)
{
    const EdsContent rackopt = readEdsContent(libraryInstalledFolder() + QStringLiteral("rackopt.qx"));
    ASSERT_FALSE(rackopt.entries.empty());
    for (const QString& section : rackopt.sections)
        EXPECT_EQ(full.count(section), 1u) << text(section);
    for (const EdsEntry& entry : rackopt.entries) {
        ASSERT_TRUE(full.count(entry.keyword)) << text(entry.keyword);
        EXPECT_GT(full.at(entry.keyword).type, 0);
    }
}

} // namespace
} // namespace korvo::shipped
