// The Ethernet Link instance list against the test device: as many items as
// the device has links (named by their labels, or numbered when a label is
// empty), the combo enabled only from two items on, the button beside it
// enabled again, and the first instance failing with the message box.

#include "EthernetLinkInstances.h"

#include "OnlinePageFixture.h"

#include "BaseHostMessages.h"

#include "QtTextPrinters.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

namespace {

// Calls FillEthernetLinkInstances against the device and compares what ends up in the combo and in
// the message boxes. The combo and the button named 11121 are children of one plain widget, as the
// function gets only the combo and an address. Script lines change how the device answers between
// calls, so one device can serve several cases. A stale item added before a call shows whether the
// old list is cleared.
class EthernetLinkInstancesTest : public korvo::test::OnlinePageFixture
{
protected:
    void SetUp() override
    {
        OnlinePageFixture::SetUp();
        combo = new QComboBox(&parent);
        button = new QPushButton(&parent);
        button->setObjectName(QStringLiteral("11121"));
    }
    // Joins the text and the stored instance number, as in "Port 1=1", so a wrong number behind a
    // right label shows up.
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i) + u'=' + combo->itemData(i).toString();
        return texts;
    }

    // Owns the combo and the button as their Qt parent, so the two raw pointers are not deleted by
    // hand.
    QWidget parent;
    QComboBox* combo = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(EthernetLinkInstancesTest, OneItemPerAnsweringInstance)
{
    struct Case
    {
        int ports;
        QStringList items;
        bool enabled;
    };
    const Case cases[] = {
        {1, {"Port 1=1"}, false},
        {2, {"Port 1=1", "Port 2=2"}, true},
        {3, {"Port 1=1", "Port 2=2", "Port 3=3"}, true},
    };
    ASSERT_NO_FATAL_FAILURE(startDevice(81));
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(script("set ethernet_ports=" + std::to_string(c.ports)));
        combo->addItem(QStringLiteral("stale"));
        FillEthernetLinkInstances(combo, deviceIp);
        EXPECT_EQ(items(), c.items) << c.ports;
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->isEnabled(), c.enabled) << c.ports;
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
}

TEST_F(EthernetLinkInstancesTest, AnEmptyLabelGivesTheInstanceNumber)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(82, "--ethernet-ports 2"));
    // Instance 2 answers only attribute by attribute, which reads no label.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0xF6 instance=2 status=0x08"));
    FillEthernetLinkInstances(combo, deviceIp);
    // For instance 2 the number takes the place of the label and is the item's data as well.
    EXPECT_EQ(items(), QStringList({"Port 1=1", "2=2"}));
}

TEST_F(EthernetLinkInstancesTest, TheFirstInstanceFailingIsReported)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(83, "--ethernet-ports 2"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0xF6 instance=1 status=0x08"));
    // Both services have to fail: with 0x01 alone the instance is still read attribute by
    // attribute, as in the test before.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0xF6 instance=1 status=0x08"));
    combo->addItem(QStringLiteral("stale"));
    FillEthernetLinkInstances(combo, deviceIp);
    // No failure is set for instance 2, yet nothing is listed once the first instance has failed.
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(
        boxes().first().startsWith(u"Error reading parameters from the device.\n\n Function Status: "))
        << boxes().first().toStdString();

    // A later instance failing only ends the list.
    boxes().clear();
    // The status none lifts the failures set above, so instance 1 answers again and the fill gets
    // as far as instance 2.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0xF6 instance=1 status=none"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0xF6 instance=1 status=none"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0xF6 instance=2 status=0x08"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0xF6 instance=2 status=0x08"));
    FillEthernetLinkInstances(combo, deviceIp);
    EXPECT_EQ(items(), QStringList({"Port 1=1"}));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(EthernetLinkInstancesTest, OfflineGivesTheMessageAndAnEmptyList)
{
    // No device is started in this test, so already the first instance fails and gives the one
    // box.
    FillEthernetLinkInstances(combo, korvo::test::OwnLoopback(0x7F005402u));
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(boxes().size(), 1);
}

} // namespace
