// The connection limits of the device library judged by the rules the
// connection code applies: what the entries hold, their agreement with the
// module's hardware file, and the connections of real EDS files and of the
// shipped templates that they let through and refuse.

#include "LibraryDescription.h"
#include "ShippedFiles.h"

#include "TestSupport.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <gtest/gtest.h>

namespace korvo::shipped {
namespace {

class LibraryConnLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(transport, nullptr);
        ASSERT_NE(parameters, nullptr);
    }

    // The keys of the connection entries of the file and whether each is
    // allowed, in file order; entries whose words are not numbers are left
    // out.
    std::vector<std::pair<QString, bool>> judged(const QString& path) const
    {
        std::vector<std::pair<QString, bool>> verdicts;
        for (const EdsEntry& entry : readEdsContent(path).entries) {
            if (!entry.keyword.endsWith(QLatin1String("Connection")) || entry.fields.size() < 2)
                continue;
            const auto words = std::make_pair(edsNumber(entry.fields[0]), edsNumber(entry.fields[1]));
            if (words.first && words.second)
                verdicts.emplace_back(entry.keyword + entry.number,
                                      judge.allows(*words.first, *words.second));
        }
        return verdicts;
    }

    LibraryLink library;
    CAppParamGroup* transport = library.group(QStringLiteral("CONN_LIMIT\\TRIGGER_AND_TRANSPORT"));
    CAppParamGroup* parameters = library.group(QStringLiteral("CONN_LIMIT\\CONNECTION_PARAMETERS"));
    ConnectionJudge judge{transport, parameters};
};

// A missing single-bit entry would allow its bit: every bit of the words is
// written, and the hardware file's override finds "24" to "30" as numbers.
TEST_F(LibraryConnLimits, EveryBitHasItsEntry)
{
    for (int bit = 0; bit <= 30; ++bit) {
        CAppParam* entry = nullptr;
        ASSERT_EQ(transport->GetAt<CAppParam>(QString::number(bit), entry), 1) << bit;
        EXPECT_NE(dynamic_cast<CAppParamNumeric*>(entry), nullptr) << bit;
    }
    QString clientOrServer;
    EXPECT_EQ(transport->GetValue(QStringLiteral("31"), clientOrServer), 1);
    for (int bit = 16; bit <= 31; ++bit) {
        quint32 value = 0;
        EXPECT_EQ(parameters->GetValue(QString::number(bit), value), 1) << bit;
    }
    for (const char* field : {"4 - 5", "6 - 7", "8 - 10", "12 - 14"}) {
        QString allowed;
        EXPECT_EQ(parameters->GetValue(QString::fromUtf8(field), allowed), 1) << field;
        EXPECT_FALSE(allowed.isEmpty()) << field;
    }
}

TEST_F(LibraryConnLimits, TransportTypesAgreeWithTheHardwareFile)
{
    XmlFile hardware(pathOf(Shipped::HardwareFile));
    ASSERT_TRUE(hardware.isLoaded()) << hardware.error().toStdString();
    const std::vector<xmlNode*> carriers = hardware.select(QStringLiteral("//*[@Allowed_Connection_Types]"));
    ASSERT_EQ(carriers.size(), 1u);
    const QStringList allowed = attributeOf(carriers.front(), QStringLiteral("Allowed_Connection_Types"))
                                    .value_or(QString())
                                    .split(u' ');
    for (int type = 24; type <= 30; ++type) {
        quint32 value = 0;
        ASSERT_EQ(transport->GetValue(QString::number(type), value), 1) << type;
        EXPECT_EQ(value % 2 == 1, allowed.contains(QString::number(type))) << type;
    }
}

TEST_F(LibraryConnLimits, WordsAreJudgedByTheKeyRules)
{
    const struct
    {
        quint32 transport;
        quint32 parameters;
        bool allowed;
        const char* what;
    } cases[] = {
        {0x04010002, 0x44640405, true, "class 1, cyclic, exclusive owner, run/idle header out"},
        {0x84010002, 0x44640405, true, "the same declared as a server"},
        {0x02020002, 0x44640305, true, "change of state, input only"},
        {0x01010002, 0x44240305, true, "listen only"},
        {0x04010008, 0x44640405, false, "class 3 only"},
        {0x04010001, 0x44640405, false, "class 0 only"},
        {0x04040002, 0x44640405, false, "application trigger only"},
        {0x08010002, 0x44640405, false, "redundant owner"},
        {0x00010002, 0x44640405, false, "no transport type"},
        {0x04010002, 0x44620405, false, "O->T multicast only"},
        {0x04010002, 0x44680405, false, "O->T reserved connection type only"},
        {0x04010002, 0x44640205, false, "O->T heartbeat format 2"},
        {0x04010002, 0x44647405, false, "T->O format 7"},
        {0x04010002, 0x44640415, false, "O->T one byte per slot"},
        {0x04010002, 0x44640404, false, "no O->T size kind"},
        {0x04010002, 0x44640401, false, "no T->O size kind"},
        {0x04010002, 0x04640405, false, "no T->O priority"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge.allows(c.transport, c.parameters), c.allowed) << c.what;
}

TEST_F(LibraryConnLimits, ConnectionsOfRealFilesGiveTheExpectedVerdicts)
{
    KORVO_REQUIRE_SHARED_EDS();
    using Verdicts = std::vector<std::pair<QString, bool>>;
    const QString folder = QString::fromStdString(korvo::test::sharedEdsDir().string()) + u'/';
    // Class 0 and class 3 entries are refused.
    EXPECT_EQ(judged(folder + QStringLiteral("drive.eds")),
              (Verdicts{{QStringLiteral("Connection1"), true},
                        {QStringLiteral("Connection2"), false},
                        {QStringLiteral("Connection3"), true},
                        {QStringLiteral("Connection4"), false}}));
    // The two safety connections (class 0, application trigger) are
    // refused, the standard ones allowed.
    const Verdicts safety = judged(folder + QStringLiteral("55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds"));
    ASSERT_GE(safety.size(), 3u);
    for (size_t i = 0; i < safety.size(); ++i)
        EXPECT_EQ(safety[i].second, i >= 2) << safety[i].first.toStdString();
    // Exclusive owner declared as a server, input only, listen only.
    EXPECT_EQ(judged(folder + QStringLiteral("opener_sample_app.eds")),
              (Verdicts{{QStringLiteral("Connection1"), true},
                        {QStringLiteral("Connection2"), true},
                        {QStringLiteral("Connection3"), true}}));
}

TEST_F(LibraryConnLimits, TheShippedConnectionsAreAllowed)
{
    unsigned connections = 0;
    for (const QString& name : librarySeedNames()) {
        for (const auto& [key, allowed] : judged(libraryInstalledFolder() + name)) {
            EXPECT_TRUE(allowed) << name.toStdString() << ' ' << key.toStdString();
            ++connections;
        }
    }
    EXPECT_EQ(connections, 5u) << "three generic connections and two rack-optimization connections";
}

} // namespace
} // namespace korvo::shipped
