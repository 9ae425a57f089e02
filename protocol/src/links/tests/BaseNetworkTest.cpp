// Network detection: the view-class test, the snapshot of the tree as
// loaded that every later detection starts from, and its end when the root
// is replaced.
#include "LinkTestSupport.h"

#include "BaseCommandIds.h"
#include "CBaseLnkConfig.h"
#include "BaseNetwork.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::LinkScene;

std::string basenetworkText(const QString& value)
{
    return value.toStdString();
}

class DetectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The snapshot is reached through free functions rather than the scene, so it is dropped
        // before and after each test. One left over would make HasNetworkSnapshot answer for an
        // earlier test.
        DropNetworkSnapshot();
        ASSERT_TRUE(scene.open(scene.network(), scene.networkTree, 0, QStringLiteral("lnk_net")))
            << basenetworkText(scene.lastError);
    }
    void TearDown() override { DropNetworkSnapshot(); }
    int detect(int execute)
    {
        // The execute flag is set first because OnUserChange takes just the command id: 0 asks
        // whether detection is offered, 1 carries it out.
        SetCommandExecute(execute);
        return scene.network()->OnUserChange(0xFFFF0003u);
    }
    // What a scan would leave: one more detected device.
    void addDetectedDevice()
    {
        auto* device = new CAppParamGroup(QStringLiteral("Found"), QStringLiteral("\\"));
        scene.network()->AddParam(device);
    }

    LinkScene scene;
};

TEST_F(DetectionTest, EveryDetectionStartsFromTheTreeAsFirstLoaded)
{
    const std::string loaded = basenetworkText(scene.networkTree.Dump());
    EXPECT_EQ(loaded, "As loaded\n");
    EXPECT_EQ(detect(0), 1);
    // The query answers 1 but takes no snapshot. The first executed detection takes it, while the
    // tree still reads as loaded.
    EXPECT_FALSE(HasNetworkSnapshot());
    EXPECT_EQ(detect(1), 1);
    EXPECT_TRUE(HasNetworkSnapshot());
    addDetectedDevice();
    EXPECT_EQ(basenetworkText(scene.networkTree.Dump()), "As loaded\nFound\n");
    EXPECT_EQ(detect(1), 1);
    EXPECT_EQ(basenetworkText(scene.networkTree.Dump()), loaded);
    // Dump shows the tree items, so the root is counted as well: Found must be gone from both.
    EXPECT_EQ(scene.network()->GetRootGroup()->GetCount(), 1u);
    // A third one restores the same tree again.
    addDetectedDevice();
    addDetectedDevice();
    EXPECT_EQ(detect(1), 1);
    EXPECT_EQ(basenetworkText(scene.networkTree.Dump()), loaded);
}

TEST_F(DetectionTest, AProfileOfAViewClassTheModeLacksOffersNoDetection)
{
    CAppParamGroup* profile = scene.network()->GetResources()->FindProfile(scene.network()->GetRootGroup());
    // The profile now needs bit 8, which the resources do not carry, so both modes answer 0.
    // Giving the resources the same bit makes the query answer 1.
    profile->ModifyFlags(0, 8);
    EXPECT_EQ(detect(0), 0);
    EXPECT_EQ(detect(1), 0);
    EXPECT_FALSE(HasNetworkSnapshot());
    scene.network()->GetResources()->ModifyFlags(0, 8);
    EXPECT_EQ(detect(0), 1);
}

TEST_F(DetectionTest, ANewRootDropsTheSnapshotOfTheOldOne)
{
    EXPECT_EQ(detect(1), 1);
    ASSERT_TRUE(HasNetworkSnapshot());
    // Opening another description on the same link replaces the root. A snapshot that outlived it
    // would let a later detection put the lnk_net tree back.
    ASSERT_TRUE(scene.open(scene.network(), scene.networkTree, 0, QStringLiteral("lnk_loops")));
    EXPECT_FALSE(HasNetworkSnapshot());
}

} // namespace
