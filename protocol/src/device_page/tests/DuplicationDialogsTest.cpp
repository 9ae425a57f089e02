// The duplication dialogs and the synchronisation choice offscreen: the
// label's range, the counts refused and taken, the increment boxes, and
// the dialogs behind the dialog service.
#include "CDlgDuplicate.h"
#include "CDlgDuplicateLocalSlave.h"
#include "CDlgSynchroParam.h"
#include "DeviceDialogService.h"

#include "UserEdsTestSupport.h"

#include "BaseNeighbours.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks a control up by its object name, which these dialogs set to the decimal control id, so id
// 1 finds the child named "1". The result is null when no child of that type has the name, and the
// callers use it unchecked: open the dialog first and ask for the right widget type.
template <typename Widget> Widget* dupChild(QWidget& dialog, unsigned id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

// Types the count and clicks OK: whether the dialog took it.
bool okWith(CDlgDuplicateCount& dialog, const QString& count)
{
    // Selecting everything and pressing Delete empties the field first, so a count typed after a
    // refused one is not appended to it. For an empty count no key follows and OK is clicked on an
    // empty field.
    auto* edit = dupChild<QLineEdit>(dialog, CDlgDuplicateCount::kCountId);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, count);
    QTest::mouseClick(dupChild<QPushButton>(dialog, 1), Qt::LeftButton);
    // This reads the dialog's stored result, not the click itself, so a test tries its refused
    // counts before the accepted one.
    return dialog.result() == QDialog::Accepted;
}

// Fixture for tests that swap the process-wide dialog runner and service; the host scope collects
// the message boxes that refused counts raise.
class DuplicationDialogs : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The service test's runner holds a reference to a string local to that test, so it has to
        // be dropped before the next test can run a dialog.
        SetDeviceDialogRunner(DeviceDialogRunner());
        SetDeviceDialogService(nullptr);
    }
    usereds::test::HostScope host;
};

TEST_F(DuplicationDialogs, TheCountMustLieBetweenOneAndTheMaximum)
{
    CDlgDuplicate device;
    device.m_nMaximum = 5;
    CDlgDuplicateLocalSlave tag;
    tag.m_nMaximum = 5;
    // Both dialogs are driven through their common base, so the range rule and its texts are
    // checked once for each with the same maximum of 5.
    for (CDlgDuplicateCount* dialog :
         {static_cast<CDlgDuplicateCount*>(&device), static_cast<CDlgDuplicateCount*>(&tag)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->Open();
        EXPECT_EQ(dupChild<QLabel>(*dialog, CDlgDuplicateCount::kLabelId)->text(),
                  QStringLiteral("Number of Duplication (1-5):"));
        // Empties the recorded boxes so that the second dialog's count also starts at zero.
        host.Clear();
        // 0 and 6 lie just outside the range, "abc" and the empty text are no numbers, and
        // 4294967301 is 2^32 + 5, which would pass as 5 if it were cut to 32 bits.
        for (const char* refused : {"0", "6", "abc", "", "4294967301"})
            EXPECT_FALSE(okWith(*dialog, QString::fromLatin1(refused))) << refused;
        // Five refused counts must give five boxes, one for each.
        EXPECT_EQ(host.sink.boxes.size(), 5);
        EXPECT_EQ(host.sink.boxes.value(0), QStringLiteral("Enter an integer between 1 and 5."));
        EXPECT_TRUE(dialog->isVisible()) << "a refused count keeps the dialog open";
        EXPECT_TRUE(okWith(*dialog, QStringLiteral("5")));
        EXPECT_EQ(dialog->m_nCount, 5u);
    }
    EXPECT_EQ(device.windowTitle(), QStringLiteral("Duplicate selected device"));
    EXPECT_EQ(tag.windowTitle(), QStringLiteral("Duplicate Target (Class1 Tag)"));
    EXPECT_EQ(tag.objectName(), QStringLiteral("302"));
}

TEST_F(DuplicationDialogs, InstancesAreOfferedOnlyWhenTheDeviceOffersThem)
{
    CDlgDuplicate plain;
    plain.m_nMaximum = 3;
    plain.Open();
    EXPECT_TRUE(dupChild<QCheckBox>(plain, CDlgDuplicate::kIncrementIpId)->isVisible());
    EXPECT_FALSE(dupChild<QCheckBox>(plain, CDlgDuplicate::kIncrementInstancesId)->isVisible());

    CDlgDuplicate offered;
    offered.m_nMaximum = 3;
    offered.m_bShowInstances = 1;
    offered.Open();
    // Without m_bShowInstances the box stays hidden; with it the box is shown and starts checked.
    auto* instances = dupChild<QCheckBox>(offered, CDlgDuplicate::kIncrementInstancesId);
    EXPECT_TRUE(instances->isVisible());
    EXPECT_TRUE(instances->isChecked());
    // The address box starts checked, so one click clears it. OK then copies both boxes into the
    // members: 0 for the address, 1 for the untouched instances.
    QTest::mouseClick(dupChild<QCheckBox>(offered, CDlgDuplicate::kIncrementIpId), Qt::LeftButton);
    EXPECT_TRUE(okWith(offered, QStringLiteral("2")));
    EXPECT_EQ(offered.m_bIncrementIp, 0);
    EXPECT_EQ(offered.m_bIncrementInstances, 1);
}

TEST_F(DuplicationDialogs, TheServiceRunsBothAndACancelLeavesTheCount)
{
    InstallDevicePages();
    CDeviceDialogService* service = GetDeviceDialogService();
    ASSERT_NE(service, nullptr);
    QString typed = QStringLiteral("4");
    // Takes the place of the modal loop: it types the count and returns 1 for OK or 2 for Cancel,
    // which the service hands back. The reference cast throws if the service runs a dialog of
    // another class.
    SetDeviceDialogRunner([&typed](QDialog& dialog) {
        return okWith(dynamic_cast<CDlgDuplicateCount&>(dialog), typed) ? 1 : 2;
    });
    DuplicateDialogFields fields;
    fields.nMaximum = 4;
    EXPECT_EQ(service->RunDuplicate(fields), 1);
    EXPECT_EQ(fields.nCount, 4u);
    EXPECT_EQ(fields.bIncrementIp, 1);
    quint32 count = 0;
    EXPECT_EQ(service->RunDuplicateLocalSlave(count, 9), 1);
    EXPECT_EQ(count, 4u);

    // 10 is above the maximum of 9, so OK is refused and the button with id 2 cancels. The count
    // must still be the 4 from the run before.
    typed = QStringLiteral("10");
    SetDeviceDialogRunner([&typed](QDialog& dialog) {
        okWith(dynamic_cast<CDlgDuplicateCount&>(dialog), typed);
        dupChild<QPushButton>(dialog, 2)->click();
        return 2;
    });
    EXPECT_EQ(service->RunDuplicateLocalSlave(count, 9), 2);
    EXPECT_EQ(count, 4u);
}

TEST_F(DuplicationDialogs, TheSynchronisationChoiceIsTheCheckedRadio)
{
    CDlgSynchroParam dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Synchronize Action"));
    dialog.Open();
    EXPECT_TRUE(dupChild<QRadioButton>(dialog, CDlgSynchroParam::kSendId)->isChecked());
    // Send is preselected, so choosing Receive proves that OK stores the radio checked at that
    // moment, here as 1.
    QTest::mouseClick(dupChild<QRadioButton>(dialog, CDlgSynchroParam::kReceiveId), Qt::LeftButton);
    dupChild<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nChoice, 1);
}

} // namespace
