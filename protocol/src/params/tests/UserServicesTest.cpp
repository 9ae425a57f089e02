/*
 * Checks that a message about a parameter is sent to the host with the EDS file and the name of
 * the nearest enclosing group that has one, and that its level is passed on unchanged. The fixture
 * builds a device with a module and a parameter below it and registers a recording sink, which the
 * tests compare with the expected texts and levels.
 */
#include "UserServices.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "ProtocolTestDoubles.h"
#include "BaseHostMessages.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::RecordingSink;

CAppParamGroup* AddGroup(CAppParamGroup& parent, const QString& key, const QString& name)
{
    // The cast holds because SetAt returns the parameter now stored under the key, which is the
    // group just created.
    return static_cast<CAppParamGroup*>(parent.SetAt(key, new CAppParamGroup(name)));
}

CAppParam* AddValue(CAppParamGroup& parent, const QString& key, const QString& text)
{
    auto* value = new CAppParamValue(key);
    value->SetVariant(CAppVariant(text));
    return parent.SetAt(key, value);
}

class OutputParamMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is a member of the fixture, so TearDown has to unregister it before it is
        // destroyed; otherwise the global output would point to a dead object.
        SetOutputInfo(&sink);
        device = AddGroup(root, QStringLiteral("hEquip 1"), QStringLiteral("Drive 1"));
        AddValue(*device, QStringLiteral("INF_FILE_NAME"), QStringLiteral("0001000200030101.eds"));
        module = AddGroup(*device, QStringLiteral("GRP_CHASSISMODULE_1"), QStringLiteral("Slot 1"));
        AddValue(*module, QStringLiteral("INF_FILE_NAME"), QString());
        param = AddValue(*module, QStringLiteral("Param1"), QStringLiteral("7"));
    }
    void TearDown() override { SetOutputInfo(nullptr); }

    RecordingSink sink;
    CAppParamGroup root{QStringLiteral("root")};
    CAppParamGroup* device = nullptr;
    CAppParamGroup* module = nullptr;
    CAppParam* param = nullptr;
};

TEST_F(OutputParamMessageTest, NamesTheNearestGroupThatHasAnEdsFile)
{
    // The module's own file name is empty, so the device's file and name go in front.
    EXPECT_EQ(OutputParamMessage(QStringLiteral("Bad value"), 1, param), 1);
    // Once the module has a file name of its own, it wins over the device. Here the module itself
    // is passed, so the search starts at the given object and not at its parent.
    CAppParamValue* moduleFile = nullptr;
    ASSERT_TRUE(module->GetAt(QStringLiteral("INF_FILE_NAME"), moduleFile));
    moduleFile->SetVariant(CAppVariant(QStringLiteral("module.eds")));
    EXPECT_EQ(OutputParamMessage(QStringLiteral("Bad size"), 0, module), 1);
    EXPECT_EQ(sink.messages, (QStringList{"File 0001000200030101.eds. Drive 1. Bad value",
                                          "File module.eds. Slot 1. Bad size"}));
    EXPECT_EQ(sink.levels, (QList<int>{1, 0}));
}

TEST_F(OutputParamMessageTest, SendsTheTextAloneWithoutAFile)
{
    // This group has no INF_FILE_NAME, so no prefix can be formed. A null parameter is handled in
    // the same way.
    CAppParamGroup bare{QStringLiteral("bare")};
    CAppParam* loose = AddValue(bare, QStringLiteral("Param2"), QStringLiteral("1"));
    EXPECT_EQ(OutputParamMessage(QStringLiteral("one"), 2, loose), 1);
    EXPECT_EQ(OutputParamMessage(QStringLiteral("two"), 0, nullptr), 1);
    EXPECT_EQ(sink.messages, (QStringList{"one", "two"}));
    EXPECT_EQ(sink.levels, (QList<int>{2, 0}));
}

} // namespace
