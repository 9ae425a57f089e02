// The FTP target dialog offscreen: what each mode and each switch of the
// hardware record shows, the password field, and the dialog behind the
// dialog service that the transfer opens.
#include "CDlgFTP.h"
#include "DeviceDialogService.h"

#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog's widgets have their numeric id as object name, so id 1 is looked up as "1". The
// widget type must match as well, or findChild returns null; asking for QWidget finds the id
// whatever its class.
template <typename Widget> Widget* child(QWidget& dialog, unsigned id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

// The path lock and the archive choice are left at their defaults here, so the tests that care
// about them set them on top.
FtpDialogFields offer()
{
    FtpDialogFields fields;
    fields.dwModuleIp = 0xC0A8010Au; // 192.168.1.10
    fields.strFileName = QStringLiteral("KORVO.XML");
    fields.strArchiveName = QStringLiteral("KORVO.ZIP");
    fields.strFtpDirectory = QStringLiteral("/config");
    fields.strUserName = QStringLiteral("operator");
    fields.strPassword = QStringLiteral("s3cret");
    return fields;
}

// The hardware record, the dialog runner and the dialog service are global settings. Each test
// installs what it needs and TearDown clears all three, which matters most for the record and the
// runner: they refer to objects that end with the test.
class FtpDialog : public ::testing::Test
{
protected:
    void SetUp() override { hardware.FtpDialogEnabled = QStringLiteral("yes"); }
    void TearDown() override
    {
        SetHardwareCustom(nullptr);
        SetDeviceDialogRunner(DeviceDialogRunner());
        SetDeviceDialogService(nullptr);
    }
    // The dialog in the mode, open on the offer, with the record installed
    // (or none).
    std::unique_ptr<CDlgFTP> open(int mode, st_hardware_custom* record)
    {
        // The record is installed before the dialog is built, and mode and fields are set before
        // it opens, because opening is what turns them into widget states.
        SetHardwareCustom(record);
        auto dialog = std::make_unique<CDlgFTP>();
        dialog->m_nMode = mode;
        dialog->m_fields = offer();
        dialog->Open();
        return dialog;
    }

    // A member rather than a local, so that it outlives the dialogs a test opens on it. Changes to
    // it last for one test.
    st_hardware_custom hardware;
};

// The button text, the label text and whether the file widgets are shown and the file box ticked.
struct ModeCase
{
    int mode;
    const char* ok;
    const char* label;
    bool files;
};

TEST_F(FtpDialog, EachModeShowsItsButtonLabelAndFiles)
{
    // Verify has the label text of Download, but its file widgets are hidden, so the text is set
    // without being seen.
    const ModeCase cases[] = {
        {kFtpDialogDownload, "Download", "File to Download :", true},
        {kFtpDialogVerify, "Verify", "File to Download :", false},
        {kFtpDialogUpload, "Upload", "File to Upload", true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.ok);
        auto dialog = open(c.mode, &hardware);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("KORVO for TZ46KMD27"));
        EXPECT_EQ(child<QPushButton>(*dialog, 1)->text(), QString::fromLatin1(c.ok));
        EXPECT_EQ(child<QLabel>(*dialog, CDlgFTP::kFileLabelId)->text(), QString::fromLatin1(c.label));
        for (unsigned id : {CDlgFTP::kFileLabelId, CDlgFTP::kFileId, CDlgFTP::kArchiveId})
            EXPECT_EQ(child<QWidget>(*dialog, id)->isVisible(), c.files) << id;
        // The file box shows the state that the mode dictates; being disabled in all three modes,
        // it cannot be changed by the user.
        EXPECT_EQ(child<QCheckBox>(*dialog, CDlgFTP::kFileBoxId)->isChecked(), c.files);
        EXPECT_FALSE(child<QCheckBox>(*dialog, CDlgFTP::kFileBoxId)->isEnabled());
        EXPECT_FALSE(child<QWidget>(*dialog, CDlgFTP::kDefaultsId)->isVisible());
        // The address is shown from the top byte down: 0xC0, 0xA8, 0x01, 0x0A give 192.168.1.10.
        // It is visible but disabled, as the target is fixed by the caller.
        auto* address = child<QLineEdit>(*dialog, CDlgFTP::kAddressId);
        EXPECT_EQ(address->text(), QStringLiteral("192.168.1.10"));
        EXPECT_FALSE(address->isEnabled());
        EXPECT_EQ(child<QLineEdit>(*dialog, CDlgFTP::kFileId)->text(), QStringLiteral("KORVO.XML"));
        EXPECT_TRUE(child<QLineEdit>(*dialog, CDlgFTP::kFileId)->isReadOnly());
        for (unsigned id :
             {CDlgFTP::kAddressId, CDlgFTP::kUserNameId, CDlgFTP::kPasswordId, CDlgFTP::kPathId})
            EXPECT_TRUE(child<QWidget>(*dialog, id)->isVisible()) << id;
    }
}

TEST_F(FtpDialog, ThePasswordIsTypedIntoAPasswordField)
{
    auto dialog = open(kFtpDialogDownload, &hardware);
    auto* password = child<QLineEdit>(*dialog, CDlgFTP::kPasswordId);
    // In this mode displayText holds the mask characters and text the real value. Three typed keys
    // must therefore show three characters, none of them an "n", while text returns "n3w".
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_NE(password->displayText(), QStringLiteral("s3cret"));
    password->clear();
    QTest::keyClicks(password, QStringLiteral("n3w"));
    EXPECT_EQ(password->displayText().size(), 3);
    EXPECT_FALSE(password->displayText().contains(QLatin1Char('n')));
    EXPECT_EQ(password->text(), QStringLiteral("n3w"));
}

TEST_F(FtpDialog, ThePathLockInAnyCaseMakesThePathReadOnly)
{
    // The dialog is built by hand here because open sets the fields and opens the dialog in one
    // go, leaving no moment to set the lock in between.
    for (const char* lock : {"YES", "yes", "Yes"}) {
        SetHardwareCustom(&hardware);
        CDlgFTP dialog;
        dialog.m_fields = offer();
        dialog.m_fields.strPathLock = QString::fromLatin1(lock);
        dialog.Open();
        EXPECT_TRUE(child<QLineEdit>(dialog, CDlgFTP::kPathId)->isReadOnly()) << lock;
    }
    auto dialog = open(kFtpDialogDownload, &hardware);
    EXPECT_FALSE(child<QLineEdit>(*dialog, CDlgFTP::kPathId)->isReadOnly()) << "\"NO\" leaves it editable";
}

// Three dialogs stand side by side, each opened on its own state of the record: archive switched
// on, no record at all, and both switches off. Without a record the archive disappears, yet the
// account stays editable.
TEST_F(FtpDialog, TheRecordsSwitchesOfferTheArchiveAndLockTheAccount)
{
    auto offered = open(kFtpDialogDownload, &hardware);
    EXPECT_TRUE(child<QCheckBox>(*offered, CDlgFTP::kArchiveBoxId)->isVisible());
    EXPECT_TRUE(child<QCheckBox>(*offered, CDlgFTP::kArchiveBoxId)->isChecked());
    EXPECT_TRUE(child<QLineEdit>(*offered, CDlgFTP::kUserNameId)->isEnabled());

    auto none = open(kFtpDialogDownload, nullptr);
    EXPECT_FALSE(child<QCheckBox>(*none, CDlgFTP::kArchiveBoxId)->isVisible()) << "no record: no archive";
    EXPECT_FALSE(child<QLineEdit>(*none, CDlgFTP::kArchiveId)->isVisible());
    EXPECT_TRUE(child<QLineEdit>(*none, CDlgFTP::kPasswordId)->isEnabled());

    // The record is changed only after the checks on the first dialog are done, since that dialog
    // was opened on the same object.
    hardware.FtpDialogEnabled = QStringLiteral("no");
    hardware.FtpDialogEditable = QStringLiteral("NO");
    auto locked = open(kFtpDialogUpload, &hardware);
    EXPECT_FALSE(child<QCheckBox>(*locked, CDlgFTP::kArchiveBoxId)->isVisible());
    EXPECT_FALSE(child<QLineEdit>(*locked, CDlgFTP::kUserNameId)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*locked, CDlgFTP::kPasswordId)->isEnabled());
}

TEST_F(FtpDialog, TheServiceRunsTheDialogAndHandsBackWhatTheUserConfirmed)
{
    // This has to come first: it provides the dialog service that is fetched below.
    InstallDevicePages();
    SetHardwareCustom(&hardware);
    CDeviceDialogService* service = GetDeviceDialogService();
    ASSERT_NE(service, nullptr);
    QStringList shown;
    // The runner stands in for the modal loop. The service hands it the finished dialog, and its
    // return value comes back as the result of RunFtp, here 1 for accepted.
    SetDeviceDialogRunner([&shown](QDialog& dialog) {
        shown.append(dialog.objectName());
        auto* user = child<QLineEdit>(dialog, CDlgFTP::kUserNameId);
        // Without selecting first, the typed text would be added to the offered name instead of
        // replacing it.
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("admin"));
        auto* password = child<QLineEdit>(dialog, CDlgFTP::kPasswordId);
        password->selectAll();
        QTest::keyClicks(password, QStringLiteral("pa55"));
        // The archive box starts ticked with this record, so one click clears it and bArchive must
        // come back as 0.
        QTest::mouseClick(child<QCheckBox>(dialog, CDlgFTP::kArchiveBoxId), Qt::LeftButton);
        child<QPushButton>(dialog, 1)->click();
        return dialog.result() == QDialog::Accepted ? 1 : 2;
    });
    FtpDialogFields fields = offer();
    EXPECT_EQ(service->RunFtp(kFtpDialogDownload, fields), 1);
    EXPECT_EQ(shown, QStringList({"20163"}));
    EXPECT_EQ(fields.strUserName, QStringLiteral("admin"));
    EXPECT_EQ(fields.strPassword, QStringLiteral("pa55"));
    EXPECT_EQ(fields.bArchive, 0) << "the archive box was cleared";
    // Values the user did not touch come back as they were given.
    EXPECT_EQ(fields.dwModuleIp, 0xC0A8010Au);
    EXPECT_EQ(fields.strFtpDirectory, QStringLiteral("/config"));

    // The second run starts from the fields the first one confirmed. It changes the name and then
    // cancels, so "admin" must survive and "other" must not appear.
    SetDeviceDialogRunner([](QDialog& dialog) {
        child<QLineEdit>(dialog, CDlgFTP::kUserNameId)->setText(QStringLiteral("other"));
        child<QPushButton>(dialog, 2)->click();
        return 2;
    });
    EXPECT_EQ(service->RunFtp(kFtpDialogVerify, fields), 2);
    EXPECT_EQ(fields.strUserName, QStringLiteral("admin")) << "a cancelled dialog leaves the fields";
}

TEST_F(FtpDialog, VerifyKeepsTheArchiveChoice)
{
    auto dialog = open(kFtpDialogVerify, &hardware);
    // The field is set after Open, behind the back of the widgets. OK in verify mode must leave it
    // at 1, whereas OK in download mode takes the state of the archive box.
    dialog->m_fields.bArchive = 1;
    child<QPushButton>(*dialog, 1)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_fields.bArchive, 1);
}

} // namespace
