// Command ids, their keys, the execute flag and the current command.
#include "BaseCommandIds.h"

#include "BaseGlobalEntry.h"

#include "ProtocolTestData.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandIds, MapToTheirKeys)
{
    const std::vector<QStringList> rows = korvo::test::readFixtureRows("command_keys.tsv");
    // Stops the test when rows are missing, since the loop would pass on an empty fixture.
    ASSERT_EQ(rows.size(), 21u);
    for (const QStringList& row : rows) {
        bool ok = false;
        // Base 0 lets the fixture write ids in decimal or with a 0x prefix.
        const quint32 id = row.at(0).toUInt(&ok, 0);
        ASSERT_TRUE(ok) << row.at(0).toStdString();
        EXPECT_EQ(GetCommandKey(id), row.at(1)) << id;
    }
}

TEST(CommandIds, WithoutKeyGiveTheEmptyText)
{
    for (quint32 id : {20005u, 20007u, 20013u, 20017u, 20021u, 20022u, 20023u, 0xFFFF0000u, 0xFFFF0001u, 0u})
        EXPECT_TRUE(GetCommandKey(id).isEmpty()) << id;
}

TEST(CommandIds, FlagAndCurrentCommandKeepTheLastValueUntilReset)
{
    // The flag is set to 0 because ResetGlobals restores 1; starting from 1, the check after the
    // reset would prove nothing.
    SetCommandExecute(0);
    SetCurrentCommand(20016);
    EXPECT_EQ(IsCommandExecute(), 0);
    EXPECT_EQ(GetCurrentCommand(), 20016u);
    ResetGlobals();
    EXPECT_EQ(IsCommandExecute(), 1);
    EXPECT_EQ(GetCurrentCommand(), kCommandProperties);
}

} // namespace
