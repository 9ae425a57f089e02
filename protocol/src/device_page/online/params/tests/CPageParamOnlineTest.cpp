// The online parameter page offscreen against the Python test device
// (loopback address of this test process, the driver online through the
// session), its parameters built by the EDS analyser from fixtures and
// from the real EDS files, the device's values in its attribute store at
// the parameters' paths; every request pinned from the device's log. The
// synchronisation choice is answered through the dialog service's runner.

#include "CPageParamOnline.h"

#include "CDlgSynchroParam.h"
#include "CMFCCtrlList.h"
#include "DeviceDialogService.h"
#include "LoggedRequests.h"
#include "UserConfigScene.h"

#include "CAnalyzeEDS.h"
#include "COnlineSession.h"
#include "EdsFixtureHost.h"
#include "EdsFixtures.h"
#include "EdsTestHost.h"
#include "EdsModelTestSupport.h"

#include "BaseConfigModel.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"

#include "CAppLog.h"
#include "CAppParamArray.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppResources.h"

#include "EipTestDevice.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The value stored into a parameter of a value or enumeration kind.
void setValue(CAppParam* param, const CAppVariant& value)
{
    // A parameter of neither kind is recorded as a failure, but the running test goes on, because
    // ADD_FAILURE does not stop it.
    if (auto* plain = dynamic_cast<CAppParamValue*>(param))
        plain->SetVariant(value);
    else if (auto* enumeration = dynamic_cast<CAppParamEnumSingle*>(param))
        enumeration->SetVariant(value);
    else
        ADD_FAILURE() << "no value to set";
}

using korvo::test::AddGroup;
using korvo::test::AddUnsigned;
using korvo::test::Bytes;

const ST_LOAD_ROW& paramSessionRow()
{
    // Kind and name must both match. A missing row throws, so the fixture does not carry on
    // without a session to construct.
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

std::string hexText(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

QByteArray bytesOf(const Bytes& bytes)
{
    // This constructor copies the bytes, so the result does not depend on the lifetime of the
    // container passed in.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Class, instance and attribute of a request path made of logical
// segments; none for any other path.
struct Attribute
{
    quint32 cls = 0;
    quint32 instance = 0;
    quint32 attribute = 0;
};
// Reads three segments in the fixed order class, instance, attribute. For "20 0F 24 01 30 01" the
// segment bytes 20, 24 and 30 carry the types 0, 1 and 4, and the values read are 15, 1 and 1.
std::optional<Attribute> attributeOf(const QString& pathText)
{
    QByteArray path;
    if (!CPageParamOnline::ParseCipPathText(pathText.toLatin1(), path))
        return std::nullopt;
    quint32 values[3] = {};
    qsizetype at = 0;
    for (int index = 0; index < 3; ++index) {
        if (at >= path.size())
            return std::nullopt;
        const auto segment = quint8(path.at(at));
        const int format = segment & 3;
        const int expected[] = {0, 1, 4};
        // The top three bits must mark a logical segment, the next three the type expected at this
        // position, and the low two a known value width. Format 3 is refused.
        if ((segment & 0xE0) != 0x20 || ((segment >> 2) & 7) != expected[index] || format == 3)
            return std::nullopt;
        // Formats 0, 1 and 2 stand for values of one, two and four bytes. A one-byte value follows
        // the segment byte directly; the wider ones come after a pad byte, so two bytes are
        // skipped.
        const int count = format == 0 ? 1 : format == 1 ? 2 : 4;
        at += format == 0 ? 1 : 2;
        quint32 value = 0;
        // The low byte comes first: the bytes 34 12 give 0x1234.
        for (int byte = 0; byte < count; ++byte)
            value |= quint32(quint8(path.at(at + byte))) << (8 * byte);
        at += count;
        values[index] = value;
    }
    return Attribute{values[0], values[1], values[2]};
}

// Runs the page against a live test device. A test calls startDevice, puts a node in the scene
// with addDevice, fills the device with store, opens the page and clicks through synchronize. It
// then looks at the device's log, the scene's messages and boxes, and the parameters. startDevice
// must precede addDevice, which writes the current address into the node.
class ParamOnlinePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallOnlineSession();
        InstallDevicePages();
        // Builds the session object through its load row; TearDown destroys it through the same
        // row.
        GetRowObject(paramSessionRow()).m_pfnConstruct();
        SetHardwareCustom(&scene.hardware);
        resources.Init();
        // Stands in for the user: it counts the dialog, makes the choice set by the test and
        // returns the number of the button it clicked. The cast to a reference throws if another
        // kind of dialog is passed.
        SetDeviceDialogRunner([this](QDialog& dialog) {
            ++dialogs;
            auto& synchro = dynamic_cast<CDlgSynchroParam&>(dialog);
            if (choice < 0) {
                synchro.findChild<QPushButton*>(QStringLiteral("2"))->click();
                return 2;
            }
            // The direction is selected before button 1 is clicked, so the dialog closes with the
            // wanted choice.
            synchro
                .findChild<QRadioButton*>(
                    QString::number(choice ? CDlgSynchroParam::kReceiveId : CDlgSynchroParam::kSendId))
                ->click();
            synchro.findChild<QPushButton*>(QStringLiteral("1"))->click();
            return 1;
        });
    }
    void TearDown() override
    {
        // The page goes first, while the node, the resources and the session it works with still
        // exist. The runner is cleared next because it holds a pointer to this fixture.
        page.reset();
        SetDeviceDialogRunner({});
        // Diagnostic mode is set outside the fixture, so it is put back here for the tests that
        // follow.
        SetDiagnosticMode(0);
        SetHardwareCustom(nullptr);
        GoOffline();
        GetRowObject(paramSessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // Can be called repeatedly within one test, as the loop over the real files does. Its
    // assertions leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void startDevice(quint32 block, const std::string& extra = "")
    {
        // The former device and connection end before the log is removed, so requests() starts
        // empty for the new device.
        device.reset();
        GoOffline();
        std::filesystem::remove(log());
        // The block number is placed in the third octet, so tests with different blocks ask for
        // different loopback addresses.
        address = korvo::test::OwnLoopback(0x7F000002u | (block << 8));
        device =
            std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(address) +
                                                         " --time-limit 240 --log " + log().string() + extra);
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        // The adapter gets the address just below the device's, in network byte order.
        SetSelectedAdapterIp(htonl(address - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << scene.links.sink.boxes.join(u'|').toStdString();
    }
    void script(const std::string& command) const
    {
        // The device answers each command, and an answer without the ok mark is a fatal failure
        // that shows both texts.
        const std::string answer = device->Control(command);
        ASSERT_NE(answer.find("\"ok\": true"), std::string::npos) << command << " -> " << answer;
    }
    // Writes attribute 1 of an instance of class 0x0F, which is where the default paths of
    // paramEntry point. A slot text must end with a blank, as in "slot=4 ", because it is put
    // directly before the next word.
    void store(quint32 instance, const QByteArray& bytes, const std::string& slot = "")
    {
        ASSERT_NO_FATAL_FAILURE(script("attr " + slot + "class=0x0F instance=" + std::to_string(instance) +
                                       " attribute=1 hex=" + hexText(bytes)));
    }
    std::filesystem::path log() const { return folder / "requests.log"; }
    // The requests the device received, as hexadecimal texts.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> texts;
        for (const Bytes& request : korvo::test::loggedRequests(log()))
            texts.push_back(hexText(bytesOf(request)));
        return texts;
    }
    // Those of them that are Set_Attribute_Single.
    std::vector<std::string> setRequests() const
    {
        std::vector<std::string> writes;
        for (const std::string& request : requests())
            if (request.rfind("10", 0) == 0)
                writes.push_back(request);
        return writes;
    }

    // The device node of the configuration: the analysed parameters, its
    // number and its address (first octet first).
    CAppParamGroup* addDevice(std::unique_ptr<CAppParamGroup> analysed, const QString& key)
    {
        // The unique_ptr gives the node up because it is entered into the scene's tree below.
        CAppParamGroup* node = analysed.release();
        node->SetKey(key);
        // The first argument names the flags to clear, the second those to set; here the node is
        // made visible.
        node->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
        scene.root()->SetAt(key, node);
        AddUnsigned(node, QStringLiteral("NEXILANE NUMBER"), 1);
        auto* ip = new CAppParamArray(QStringLiteral("IP address"));
        // Network order puts the first octet at the lowest address, so the four bytes can be
        // copied as they lie.
        const quint32 stored = htonl(address);
        ip->SetData(reinterpret_cast<const char*>(&stored), 4);
        node->SetAt(QStringLiteral("NET_IPADDR"), ip);
        return node;
    }
    // The Params section analysed into a device group.
    std::unique_ptr<CAppParamGroup> analyse(const std::string& params, const std::string& name = "page.eds")
    {
        // The group is created outside the inner block, so it outlives the host and the analyser.
        // The host must be gone before restoreSink puts the scene's sinks back.
        std::unique_ptr<CAppParamGroup> analysed = eds::test::NewDevice();
        {
            eds::test::Host host;
            host.SetFullTable(eds::test::ShippedKeywords(QStringLiteral("KEY_EDS_LIST_FULL")));
            CAnalyzeEDS analyzer;
            EXPECT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
            const int done =
                analyzer.Run(eds::test::WriteEds(folder, eds::test::ValidEds() + "[Params]\n" + params, name),
                             analysed.get());
            // Not fatal, but the analyser's messages are printed, which shows why a fixture text
            // was not taken.
            EXPECT_EQ(done, 1) << host.messages.join(u'\n').toStdString();
        }
        restoreSink();
        return analysed;
    }
    // Reports failure through done and not by an expectation, since the caller skips files that
    // the analyser does not take.
    std::unique_ptr<CAppParamGroup> analyseFile(const std::filesystem::path& file, bool& done)
    {
        std::unique_ptr<CAppParamGroup> analysed = eds::test::NewDevice();
        {
            eds::test::Host host;
            host.SetFullTable(eds::test::ShippedKeywords(QStringLiteral("KEY_EDS_LIST_FULL")));
            CAnalyzeEDS analyzer;
            done = analyzer.Init(CAnalyzeEDS::MODE_FULL) == 1 &&
                   analyzer.Run(QString::fromStdString(file.string()), analysed.get()) == 1;
        }
        restoreSink();
        return analysed;
    }
    // The analyser's host took the sinks over while it lived, and left
    // none when it went.
    void restoreSink()
    {
        CAppLog::SetPtr(&scene.links.sink);
        SetOutputInfo(&scene.links.sink);
    }
    // Replaces an earlier page with a new one. InitOnce belongs to the creation of the page, while
    // OnSetActive can be called again to rebuild the list, as the listing test does.
    void open(CAppParam* node)
    {
        page = std::make_unique<CPageParamOnline>(node, &resources);
        page->resize(480, 360);
        page->InitOnce();
        page->OnSetActive();
        page->show();
    }
    CMFCCtrlList* list() const { return page->findChild<CMFCCtrlList*>(QStringLiteral("13605")); }
    QAbstractButton* button(unsigned id) const
    {
        return page->findChild<QAbstractButton*>(QString::number(id));
    }
    // Boxes, messages and dialog count are reset, so they describe this click alone. The device's
    // log is not, so tests that synchronize twice must compare with an earlier count or search the
    // log.
    void synchronize()
    {
        scene.links.sink.boxes.clear();
        scene.links.sink.messages.clear();
        dialogs = 0;
        // click() has no effect on a disabled button, so the page must be online and have
        // parameters listed.
        button(CPageParamOnline::kSynchronizeId)->click();
    }
    QStringList messagesWith(const QString& text) const { return scene.links.sink.messages.filter(text); }

    // The classes first: the scene's descriptions take their profiles.
    eds::test::ModelClassScope classes;
    korvo::test::UserConfigScene scene;
    korvo::test::ScopedTempDir folder;
    CAppResources resources;
    std::unique_ptr<korvo::test::EipTestDevice> device;
    // Members are destroyed in reverse order, so the page also goes before the device, the
    // resources and the scene should TearDown not have reset it.
    std::unique_ptr<CPageParamOnline> page;
    quint32 address = 0;
    int dialogs = 0;
    // The synchronisation choice: 0 send, 1 receive, -1 Cancel.
    int choice = -1;
};

// Param entries: reserved, path size, path, descriptor, type, size, name,
// unit, help, minimum, maximum, default, then scaling, links and places.
std::string paramEntry(int number, const std::string& descriptor, const std::string& type, int size,
                       const std::string& name, const std::string& minimum, const std::string& maximum,
                       const std::string& defaultValue, const std::string& path = "")
{
    // The default path is built from the entry's number in two hexadecimal digits: number 1 gives
    // "20 0F 24 01 30 01", instance 1. Each parameter thus has an instance of its own.
    const std::string cip =
        path.empty() ? "20 0F 24 " + QString::asprintf("%02X", number).toStdString() + " 30 01" : path;
    return "  Param" + std::to_string(number) + " = 0, 6, \"" + cip + "\", " + descriptor + ", " + type +
           ", " + std::to_string(size) + ", \"" + name + "\", \"\", \"\",\n      " + minimum + ", " +
           maximum + ", " + defaultValue + ", , , , , , , , , ;\n";
}

// One parameter of each conversion: UINT (Apply needed), USINT (Save
// needed), UDINT, INT, REAL, a text, a path.
std::string conversionParams()
{
    return paramEntry(1, "0x2000", "0xC7", 2, "Speed", "0", "0xFFFF", "0x1234") +
           paramEntry(2, "0x1000", "0xC6", 1, "Mode", "0", "255", "5") +
           paramEntry(3, "0x0000", "0xC8", 4, "Count", "0", "0xFFFFFFFF", "0x89ABCDEF") +
           paramEntry(4, "0x0000", "0xC3", 2, "Offset", "-100", "100", "-5") +
           paramEntry(5, "0x0000", "0xCA", 4, "Gain", "0", "10", "1.5") +
           paramEntry(6, "0x0000", "0xD0", 1, "Label", "0", "8", "\"AB\"") +
           paramEntry(7, "0x0000", "0xDC", 0, "Route", "0", "8", "\"20 04 24 01\"");
}

// Lists one of three parameters, then takes away in turn the parameter's visibility and the
// connection, and checks that the buttons follow.
TEST_F(ParamOnlinePageTest, TheListingRules)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(90));
    CAppParamGroup* node = addDevice(
        analyse(
            paramEntry(1, "0x0000", "0xC7", 2, "Shown", "0", "10", "1") +
            paramEntry(2, "0x0800", "0xC7", 2, "Not listed", "0", "10", "1") +
            "  Param3 = 0, 0, \"\", 0x0000, 0xC7, 2, \"No path\", \"\", \"\", 0, 10, 1, , , , , , , , , ;\n"),
        QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    CAppParamGroup* params = nullptr;
    node->GetAt<CAppParamGroup>(QStringLiteral("Params"), params);
    ASSERT_NE(params, nullptr);
    // This parameter is visible at first, and is the one listed; the flag is set on it further
    // down.
    CAppParam* hidden = nullptr;
    params->GetAt<CAppParam>(QStringLiteral("Param1"), hidden);
    open(node);
    ASSERT_EQ(page->GetParams().size(), 1) << "0x0800 and an empty path are not listed";
    EXPECT_EQ(page->GetParams().first()->GetName(), u"Shown");
    EXPECT_EQ(list()->GetCount(), 1);
    EXPECT_TRUE(button(CPageParamOnline::kSynchronizeId)->isEnabled());
    // Hidden: nothing listed, both buttons off and 11247.
    hidden->ModifyFlags(0, CAppParam::FLAG_HIDDEN);
    // The list is built on activation, so a changed flag shows after the page is activated again.
    page->OnSetActive();
    EXPECT_TRUE(page->GetParams().isEmpty());
    EXPECT_FALSE(button(CPageParamOnline::kSynchronizeId)->isEnabled());
    EXPECT_FALSE(button(CPageParamOnline::kEdsValuesId)->isEnabled());
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("13515"))
                    ->property("plainText")
                    .toString()
                    .contains(u"No online parameters to configure in the EDS file."));
    // Made visible again, so that the button being off in the next check comes from the lost
    // connection and not from an empty list.
    hidden->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    // Offline, or in diagnostic mode, both buttons are off.
    GoOffline();
    page->OnSetActive();
    EXPECT_FALSE(button(CPageParamOnline::kSynchronizeId)->isEnabled());
}

TEST_F(ParamOnlinePageTest, AllEqualGivesTheSameValuesMessageWithoutTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(91));
    CAppParamGroup* node = addDevice(analyse(conversionParams()), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    open(node);
    ASSERT_EQ(page->GetParams().size(), 7);
    // Each configured value is encoded as the page itself would send it and stored in the device,
    // so the comparison finds no difference. Paths are taken as raw bytes and do not go through
    // EncodeParamValue.
    for (CAppParam* param : page->GetParams()) {
        QByteArray bytes;
        if (auto* path = dynamic_cast<CUserParamPath*>(param))
            path->GetData(bytes);
        else
            ASSERT_TRUE(CPageParamOnline::EncodeParamValue(param, ParamVariant(param), bytes));
        QString pathText;
        quint16 descriptor = 0;
        CPageParamOnline::GetPathAndDescriptor(param, pathText, descriptor);
        // The path text comes from paramEntry and has the three segments, so the optional holds a
        // value here.
        ASSERT_NO_FATAL_FAILURE(store(attributeOf(pathText)->instance, bytes));
    }
    synchronize();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(scene.links.sink.boxes,
              QStringList{QStringLiteral("Values read from the device are the same than the KORVO values.")});
    const std::vector<std::string> sent = requests();
    // One read for each of the seven parameters, and no write.
    ASSERT_EQ(sent.size(), 7u);
    // The bytes are the service 0e, the path length 03 in 16-bit words, then the six bytes of the
    // path.
    EXPECT_EQ(sent[0], "0e03200f24013001") << "Get_Attribute_Single of the parameter's path";
}

TEST_F(ParamOnlinePageTest, NothingAnsweredGivesNoValueRead)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(92));
    // Each read of this class is refused with status 8, so there is nothing to compare and the
    // choice is not offered.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0x0F status=0x08"));
    CAppParamGroup* node = addDevice(analyse(conversionParams()), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    open(node);
    synchronize();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(scene.links.sink.boxes, QStringList{QStringLiteral("No value is read from the device.")});
    // The text names key and name of the parameter, so exactly one message must belong to Param1.
    const QStringList failures =
        messagesWith(QStringLiteral("Communication problem with parameter Param1 Speed: "
                                    "command = get parameter value from device."));
    ASSERT_EQ(failures.size(), 1) << scene.links.sink.messages.join(u'\n').toStdString();
    EXPECT_TRUE(failures.first().contains(u"Status from device: 8 extended status:0."))
        << failures.first().toStdString();
}

TEST_F(ParamOnlinePageTest, SendWritesEachConversionAndReportsTheServicesNeeded)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(93));
    CAppParamGroup* node = addDevice(analyse(conversionParams()), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    // The device holds other values of the same sizes.
    for (const auto& [instance, bytes] : std::map<quint32, QByteArray>{{1, QByteArray::fromHex("0000")},
                                                                       {2, QByteArray::fromHex("00")},
                                                                       {3, QByteArray::fromHex("00000000")},
                                                                       {4, QByteArray::fromHex("0000")},
                                                                       {5, QByteArray::fromHex("00000000")},
                                                                       {6, QByteArray::fromHex("02005858")},
                                                                       {7, QByteArray::fromHex("00000000")}})
        ASSERT_NO_FATAL_FAILURE(store(instance, bytes));
    open(node);
    // Choice 0 selects the send button, so the configuration's values go to the device.
    choice = 0;
    synchronize();
    EXPECT_EQ(dialogs, 1);
    const std::vector<std::string> writes = setRequests();
    // After the service and path comes the value, low byte first: 0x1234 is 3412, -5 in two bytes
    // is fbff and 1.5 as a REAL is 0000c03f. The text AB has its length 0200 in front, while the
    // path follows without a length.
    EXPECT_EQ(writes, (std::vector<std::string>{
                          "1003200f240130013412",
                          "1003200f2402300105",
                          "1003200f24033001efcdab89",
                          "1003200f24043001fbff",
                          "1003200f240530010000c03f",
                          "1003200f2406300102004142",
                          "1003200f2407300120042401",
                      }));
    // Speed has descriptor 0x2000 and Mode 0x1000. Each brings its own reminder, yet both count
    // among the seven written.
    EXPECT_EQ(
        messagesWith(QStringLiteral("The parameter Speed has been written but an Apply service is necessary "
                                    "to save the value in the device."))
            .size(),
        1);
    EXPECT_EQ(
        messagesWith(QStringLiteral("The parameter Mode has been written but a Save service is necessary to "
                                    "save the value in the device."))
            .size(),
        1);
    EXPECT_EQ(messagesWith(QStringLiteral("7 parameters have been set in the device.")).size(), 1);
    EXPECT_EQ(scene.links.sink.boxes,
              QStringList{QStringLiteral("The KORVO values are successfully sent in the device.")});
}

// A value that does not fit the request's 500 bytes (a text of more than
// 498 characters with its length, a path of more than 500 bytes) is
// refused with its box and never sent; the others are written.
TEST_F(ParamOnlinePageTest, ValuesTooLongForTheRequestAreRefusedAndNotSent)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(89));
    CAppParamGroup* node =
        addDevice(analyse(paramEntry(1, "0x0000", "0xC7", 2, "Speed", "0", "1000", "7") +
                          paramEntry(2, "0x0000", "0xD0", 1, "Label", "0", "600", "\"AB\"") +
                          paramEntry(3, "0x0000", "0xDC", 0, "Route", "0", "600", "\"20 04\"")),
                  QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("0100")));
    ASSERT_NO_FATAL_FAILURE(store(2, QByteArray::fromHex("02004142")));
    ASSERT_NO_FATAL_FAILURE(store(3, QByteArray::fromHex("2004")));
    open(node);
    ASSERT_EQ(page->GetParams().size(), 3);
    // 499 characters and the two length bytes make 501, one more than the request takes. The
    // entry's maximum of 600 does not stand in the way.
    setValue(page->GetParams().at(1), CAppVariant(QString(499, u'x')));
    auto* route = dynamic_cast<CUserParamPath*>(page->GetParams().at(2));
    ASSERT_NE(route, nullptr);
    // A path has no length in front, so 501 bytes are again just one too many.
    route->SetData(QByteArray(501, '\x20'));
    choice = 0;
    synchronize();
    EXPECT_EQ(dialogs, 1);
    const std::vector<std::string> writes = setRequests();
    EXPECT_EQ(writes, (std::vector<std::string>{"1003200f240130010700"})) << "only the number is sent";
    // Both refusals are shown in list order, and no box announcing success follows them.
    EXPECT_EQ(scene.links.sink.boxes,
              (QStringList{QStringLiteral("The format of the parameter Label is not supported."),
                           QStringLiteral("The format of the parameter Route is not supported.")}));
    EXPECT_EQ(messagesWith(QStringLiteral("1 parameters have been set in the device.")).size(), 1);
}

TEST_F(ParamOnlinePageTest, ThreeSendsWithOneFailingCountTwo)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(94));
    CAppParamGroup* node =
        addDevice(analyse(paramEntry(1, "0x0000", "0xC7", 2, "A", "0", "100", "1") +
                          paramEntry(2, "0x0000", "0xC7", 2, "B", "0", "100", "2") +
                          paramEntry(3, "0x0000", "0xC7", 2, "C", "0", "100", "3") +
                          paramEntry(4, "0x0010", "0xC7", 2, "Read only", "0", "100", "4")),
                  QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    // The device holds 9 everywhere while the configuration holds 1 to 4, so all four parameters
    // differ.
    for (quint32 instance = 1; instance <= 4; ++instance)
        ASSERT_NO_FATAL_FAILURE(store(instance, QByteArray::fromHex("0900")));
    // Only writes to instance 2 fail; reads of it still succeed, so the difference is found first.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x10 class=0x0F instance=2 status=0x0E"));
    open(node);
    choice = 0;
    synchronize();
    // A and C are counted. B fails, and the send goes on to C after it.
    EXPECT_EQ(messagesWith(QStringLiteral("2 parameters have been set in the device.")).size(), 1);
    EXPECT_EQ(messagesWith(QStringLiteral("command = set parameter value to device.")).size(), 1);
    EXPECT_TRUE(scene.links.sink.boxes.isEmpty()) << "no 11320 after a failure";
    int readOnlyWrites = 0;
    // The prefix is a write to instance 4, the read-only parameter. The log is searched directly,
    // so the check does not rest on the page's own count.
    for (const std::string& request : requests())
        readOnlyWrites += request.rfind("1003200f2404", 0) == 0 ? 1 : 0;
    EXPECT_EQ(readOnlyWrites, 0) << "a read-only parameter is read and compared but never written";
}

TEST_F(ParamOnlinePageTest, ReceiveTakesTheDevicesValuesAndGoesOnAfterARefusedOne)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(95));
    CAppParamGroup* node =
        addDevice(analyse(paramEntry(1, "0x0000", "0xC7", 2, "Speed", "0", "1000", "10") +
                          paramEntry(2, "0x0000", "0xC3", 2, "Offset", "-100", "100", "0") +
                          paramEntry(3, "0x0000", "0xC7", 2, "Small", "0", "10", "1") +
                          paramEntry(4, "0x0000", "0xDC", 0, "Route", "0", "8", "\"20 04\"")),
                  QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    // The bytes 2c 01 are 0x012C, that is 300, which lies within the maximum of 1000.
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("2c01")));
    // fb ff read as a signed 16-bit number is -5; read as unsigned it would be 65531 and exceed
    // the maximum of 100.
    ASSERT_NO_FATAL_FAILURE(store(2, QByteArray::fromHex("fbff")));
    ASSERT_NO_FATAL_FAILURE(store(3, QByteArray::fromHex("6400"))) << "100, above the maximum 10";
    ASSERT_NO_FATAL_FAILURE(store(4, QByteArray::fromHex("20062401")));
    open(node);
    // Choice 1 selects the receive button.
    choice = 1;
    synchronize();
    EXPECT_EQ(dialogs, 1);
    CAppParamGroup* params = nullptr;
    node->GetAt<CAppParamGroup>(QStringLiteral("Params"), params);
    auto value = [&](const char* key) {
        CAppParam* param = nullptr;
        params->GetAt<CAppParam>(QString::fromLatin1(key), param);
        return param;
    };
    // To look at: KORVO_PAGE_SHOTS names a folder for a picture of the page.
    if (const QString shots = qEnvironmentVariable("KORVO_PAGE_SHOTS"); !shots.isEmpty())
        page->grab().save(shots + QStringLiteral("/online-parameters-page.png"));
    EXPECT_EQ(ParamVariant(value("Param1")).ToULong(), 300u);
    EXPECT_EQ(VariantToInt32(ParamVariant(value("Param2"))), -5);
    // The value from before the exchange stays, because a refused one is not stored in part or cut
    // to the limit.
    EXPECT_EQ(ParamVariant(value("Param3")).ToULong(), 1u) << "refused";
    QByteArray route;
    dynamic_cast<CUserParamPath*>(value("Param4"))->GetData(route);
    EXPECT_EQ(hexText(route), "20062401");
    EXPECT_EQ(list()->GetParam(0), value("Param1"));
    EXPECT_EQ(list()->GetItemText(0, 1), u"300") << "the row shows the value taken";
    // Speed, Offset and Route are taken; Small is left out of the count.
    EXPECT_EQ(messagesWith(QStringLiteral("3 parameters have been set in this KORVO.")).size(), 1);
    // The closing box appears in spite of the refusal, unlike after a send with a failed or
    // refused value.
    EXPECT_EQ(scene.links.sink.boxes,
              (QStringList{QStringLiteral("The parameter Small has an unexpected value."),
                           QStringLiteral("Values are updated from the device.")}));
}

TEST_F(ParamOnlinePageTest, AWriteOnlyParameterIsNeverReadAndAlwaysDifferent)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(96));
    CAppParamGroup* node = addDevice(analyse(paramEntry(1, "0x4000", "0xC7", 2, "Command", "0", "100", "7") +
                                             paramEntry(2, "0x0000", "0xC7", 2, "Plain", "0", "100", "3")),
                                     QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    // The device holds 0 where the configuration holds 7. That cannot be noticed by reading, as
    // the parameter is write-only.
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("0000")));
    ASSERT_NO_FATAL_FAILURE(store(2, QByteArray::fromHex("0300")));
    open(node);
    // Cancelled the first time, so the log then holds reads alone.
    choice = -1;
    synchronize();
    EXPECT_EQ(dialogs, 1) << "the write-only parameter counts as a difference";
    EXPECT_EQ(messagesWith(
                  QStringLiteral("The parameter Command cannot be read because it is defined as write only "
                                 "in the EDS."))
                  .size(),
              1);
    // Instance 1 does not appear: only Plain is read, and its value is the same on both sides.
    EXPECT_EQ(requests(), (std::vector<std::string>{"0e03200f24023001"}));
    choice = 0;
    synchronize();
    // The log also holds the requests of the first round, so the write of 7 is searched for and
    // not compared with the whole list.
    const std::vector<std::string> sent = requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "1003200f240130010700"), sent.end());
}

TEST_F(ParamOnlinePageTest, AModulesRequestsGoThroughItsSlot)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(97, " --slots 4"));
    // The adapter has the address but no parameters of its own; those belong to the module placed
    // two levels below it.
    CAppParamGroup* adapter = addDevice(eds::test::NewDevice(), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    CAppParamGroup* chassis = AddGroup(adapter, QStringLiteral("GRP_CHASSISMODULE_1"));
    std::unique_ptr<CAppParamGroup> analysed =
        analyse(paramEntry(1, "0x0000", "0xC7", 2, "Speed", "0", "100", "5"));
    CAppParamGroup* module = analysed.release();
    // The analysed group is not passed through addDevice here, so it gets its key, visibility and
    // slot number by hand.
    module->SetKey(QStringLiteral("GRP_MODULE_4"));
    module->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    chassis->SetAt(QStringLiteral("GRP_MODULE_4"), module);
    AddUnsigned(module, QStringLiteral("INDEX_SLOT"), 4);
    // The value 5 is stored behind slot 4; the store further down, without a slot, addresses the
    // device itself.
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("0500"), "slot=4 "));
    open(module);
    EXPECT_EQ(page->IsDeviceNode(), 0);
    // From the module the page must find the adapter above it, whose address is the one to connect
    // to.
    EXPECT_EQ(page->GetDeviceParam(), adapter);
    synchronize();
    EXPECT_EQ(scene.links.sink.boxes,
              QStringList{QStringLiteral("Values read from the device are the same than the KORVO values.")});
    // Unconnected Send to the connection manager: time tick 5, 156 ticks,
    // the embedded request of 8 bytes, the route {port 1, slot 4}.
    EXPECT_EQ(requests(), (std::vector<std::string>{"52022006240105"
                                                    "9c"
                                                    "0800"
                                                    "0e03200f24013001"
                                                    "0100"
                                                    "0104"}));
    // Without a slot index, or one above 255, no route.
    CAppParam* slot = nullptr;
    module->GetAt<CAppParam>(QStringLiteral("INDEX_SLOT"), slot);
    // 300 does not fit the single byte that the route has for a slot, so the request must go out
    // plain.
    setValue(slot, CAppVariant(quint32(300)));
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("0500")));
    // The log already holds the routed request, so the next one is judged against this count.
    const size_t before = requests().size();
    synchronize();
    const std::vector<std::string> after = requests();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), "0e03200f24013001");
}

// A bit string shows a line per named bit in its place; the device is
// asked for the bit string once, and the value taken sets the bit lines.
// The lines go when the page is left.
TEST_F(ParamOnlinePageTest, BitsZeroOneAndThreeGiveThreeRowsAndOneRead)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(99));
    CAppParamGroup* node = addDevice(eds::test::NewDevice(), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    // A byte string naming bits 0, 1 and 3, its range bits 0 to 3.
    auto* status = new CUserParamEnumSingleEIP(QStringLiteral("Status"));
    // Built by hand instead of being analysed. The data size is one byte, and the path leads to
    // instance 1, where store puts its bytes.
    status->SetEdsAttributes(1, 6, QStringLiteral("20 0F 24 01 30 01"), 0, CAppVariant::VT_UI1, 0xD1);
    // The limits are bit masks here: 0x01 is bit 0 and 0x08 is bit 3. Bit 2 lies between them but
    // has no name, so it gets no line.
    status->SetMinValue(0x01);
    status->SetMaxValue(0x08);
    status->AddEntry(0, QStringLiteral("Run"));
    status->AddEntry(1, QStringLiteral("Fault"));
    status->AddEntry(3, QStringLiteral("Ready"));
    AddGroup(node, QStringLiteral("Params"))->SetAt(QStringLiteral("Param1"), status);
    open(node);
    QStringList keys;
    for (CAppParam* bit : page->GetParams())
        keys.append(bit->GetKey());
    ASSERT_EQ(page->GetParams().size(), 3) << keys.join(u',').toStdString();
    ASSERT_EQ(list()->GetCount(), 3);
    // Each key is the owner's key followed by the bit's number, not by its position in the list:
    // the third line is Bit 3.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Param1 Bit 0"), QStringLiteral("Param1 Bit 1"),
                                 QStringLiteral("Param1 Bit 3")}));
    // 0x09 sets bits 0 and 3, so the lines Run, Fault and Ready must become 1, 0 and 1.
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("09")));
    const size_t before = requests().size();
    choice = 1;
    synchronize();
    const std::vector<std::string> sent = requests();
    ASSERT_EQ(sent.size(), before + 1) << "one read for the three lines";
    EXPECT_EQ(sent.back(), "0e03200f24013001");
    EXPECT_EQ(dialogs, 1);
    CAppParamGroup* params = nullptr;
    node->GetAt<CAppParamGroup>(QStringLiteral("Params"), params);
    CAppParam* found = nullptr;
    params->GetAt(QStringLiteral("Param1"), found);
    auto* owner = dynamic_cast<CUserParamEnumSingleEIP*>(found);
    ASSERT_NE(owner, nullptr);
    // The whole bit string lies in the owner; the lines show parts of it, and both must agree
    // after the exchange.
    EXPECT_EQ(owner->GetCurrentValue(), 9u);
    std::vector<quint32> bits;
    for (CAppParam* bit : page->GetParams())
        bits.push_back(ParamVariant(bit).ToULong());
    EXPECT_EQ(bits, (std::vector<quint32>{1, 0, 1}));
    EXPECT_EQ(messagesWith(QStringLiteral("3 parameters have been set in this KORVO.")).size(), 1)
        << "one for each bit line";

    // A value with a bit the string does not name is refused.
    ASSERT_NO_FATAL_FAILURE(store(1, QByteArray::fromHex("10")));
    // 0x10 is bit 4, which has no name, so the owner must still hold 9 afterwards.
    synchronize();
    EXPECT_EQ(owner->GetCurrentValue(), 9u);

    // Leaving the page must take the bit lines out of the Params group as well as out of the
    // page's list, so that they do not stay in the configuration.
    page->OnKillActive();
    EXPECT_TRUE(page->GetParams().isEmpty());
    CAppParam* line = nullptr;
    EXPECT_FALSE(params->GetAt(QStringLiteral("Param1 Bit 0"), line)) << "the bit lines go with the page";
}

// Covers what changes the list without an exchange with the device: restoring the defaults, an
// edit of a row, and diagnostic mode.
TEST_F(ParamOnlinePageTest, EdsDefaultsAndEditedRows)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(98));
    CAppParamGroup* node = addDevice(analyse(conversionParams()), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    open(node);
    CAppParam* speed = page->GetParams().at(0);
    // Number and text both move away from their defaults, 0x1234 and AB, so that restoring them
    // can be seen.
    setValue(speed, CAppVariant(quint16(7)));
    CAppParam* label = page->GetParams().at(5);
    setValue(label, CAppVariant(QStringLiteral("XY")));
    scene.links.sink.boxes.clear();
    button(CPageParamOnline::kEdsValuesId)->click();
    EXPECT_EQ(ParamVariant(speed).ToULong(), 0x1234u);
    EXPECT_EQ(ParamVariant(label).RawText(), u"AB");
    EXPECT_EQ(list()->GetItemText(0, 1), speed->GetFmtValue());
    EXPECT_EQ(scene.links.sink.boxes, QStringList{QStringLiteral("Values are updated from the EDS.")});
    // An edited row shows the parameter's new text.
    setValue(speed, CAppVariant(quint16(9)));
    // The parameter is changed directly, so the page must be told of it before the row shows the
    // new text.
    EXPECT_EQ(page->OnParamEdited(speed, 0), 0);
    EXPECT_EQ(list()->GetItemText(0, 1), u"9");
    // In diagnostic mode the list is read-only and the buttons are off.
    SetDiagnosticMode(1);
    // The page is opened anew after the mode is set. TearDown switches the mode off again.
    open(node);
    EXPECT_FALSE(button(CPageParamOnline::kSynchronizeId)->isEnabled());
    EXPECT_EQ(list()->IsReadOnly(), 1);
}

// The parameters of every real EDS file: with the device holding the
// configuration's values at their paths, Synchronize finds them the same
// (or opens the dialog for a write-only parameter).
TEST_F(ParamOnlinePageTest, TheRealFilesParametersReadBackTheSame)
{
    KORVO_REQUIRE_SHARED_EDS();
    // Rises with each file, so each gets a new device and an address block of its own.
    quint32 block = 100;
    int checked = 0;
    for (const std::filesystem::path& file : korvo::test::sharedEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        bool done = false;
        std::unique_ptr<CAppParamGroup> analysed = analyseFile(file, done);
        // Files that the analyser does not take are left out and not counted as checked.
        if (!done)
            continue;
        ASSERT_NO_FATAL_FAILURE(startDevice(block++));
        // The block has been raised already, so the key's number is one above the block used for
        // the address. It only needs to differ from file to file, as the nodes stay in the same
        // scene.
        CAppParamGroup* node =
            addDevice(std::move(analysed), QStringLiteral("DEVICE_ETHERNETIP_EDS_%1").arg(block));
        open(node);
        if (page->GetParams().isEmpty())
            continue;
        bool writeOnly = false;
        bool stored = false;
        // Set when two parameters share a path but hold different bytes. The device can keep only
        // one of the two values, so a difference must then be reported.
        bool conflict = false;
        std::map<std::tuple<quint32, quint32, quint32>, QByteArray> values;
        for (CAppParam* param : page->GetParams()) {
            QString pathText;
            quint16 descriptor = 0;
            CPageParamOnline::GetPathAndDescriptor(param, pathText, descriptor);
            // Nothing is stored for these, since the page does not read them and treats them as
            // different.
            if (descriptor & CPageParamOnline::kWriteOnly) {
                writeOnly = true;
                continue;
            }
            const std::optional<Attribute> at = attributeOf(pathText);
            QByteArray bytes;
            auto* enumeration = dynamic_cast<CUserParamEnumSingleEIP*>(param);
            if (auto* path = dynamic_cast<CUserParamPath*>(param)) {
                path->GetData(bytes);
            } else if (enumeration && IsBitStringDataType(enumeration->GetEdsType())) {
                // A bit string is sent as its number, low byte first and cut to the data size: the
                // value 9 with a size of 1 gives the single byte 09.
                const quint32 value = enumeration->GetCurrentValue();
                bytes = QByteArray(reinterpret_cast<const char*>(&value), 4).left(enumeration->GetDataSize());
            } else if (!CPageParamOnline::EncodeParamValue(param, ParamVariant(param), bytes)) {
                continue;
            }
            // Without a plain class, instance and attribute path, or without bytes, there is
            // nothing to place in the device's store.
            if (!at || bytes.isEmpty())
                continue;
            const auto key = std::make_tuple(at->cls, at->instance, at->attribute);
            // Compared before the new bytes replace the old ones; afterwards the conflict could no
            // longer be seen.
            if (values.count(key) && values[key] != bytes)
                conflict = true;
            values[key] = bytes;
            stored = true;
            ASSERT_NO_FATAL_FAILURE(
                script("attr class=" + std::to_string(at->cls) + " instance=" + std::to_string(at->instance) +
                       " attribute=" + std::to_string(at->attribute) + " hex=" + hexText(bytes)));
        }
        // Cancel, so an opened dialog is counted but changes neither side.
        choice = -1;
        synchronize();
        if (writeOnly || conflict) {
            EXPECT_EQ(dialogs, 1);
        } else if (stored) {
            // If nothing was stored, neither outcome is claimed, as the device has no values known
            // to match.
            EXPECT_EQ(dialogs, 0);
            EXPECT_EQ(scene.links.sink.boxes,
                      QStringList{
                          QStringLiteral("Values read from the device are the same than the KORVO values.")})
                << scene.links.sink.messages.join(u'\n').toStdString();
        }
        ++checked;
    }
    // Keeps the test from passing when no file got as far as the comparison.
    EXPECT_GT(checked, 0);
}

} // namespace
