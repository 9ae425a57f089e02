// The identification of detected devices: the modular query of a station
// over the EDS fixtures of tests/data (chassis and cards of the library's
// own fixtures beside them) with scripted replies, the same query end to
// end against the Python test device through the explicit-message helper,
// and the device's EDS taken from its File object when the library, filled
// at run time from the shared EDS files, lacks it.

#include "CommandScene.h"
#include "EipTestDevice.h"
#include "LoopbackCapture.h"
#include "NetworkScanScene.h"
#include "OwnNetwork.h"
#include "UserModularQuery.h"
#include "UserNetwork.h"

#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"

#include "BaseConfigModel.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "COnlineSession.h"

#include "CAppParamGroup.h"
#include "CAppDlgProgress.h"
#include "CAppHostInterface.h"
#include "CAppResources.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>

namespace korvo::test {
namespace {

// The path is built from a source folder fixed at compile time, so the tests find their data
// whatever the working directory is.
QString commandFixture(const char* name)
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/commands/tests/data/") + QLatin1String(name);
}

QString libraryFixture(const char* name)
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/eds/library/tests/data/") + QLatin1String(name);
}

// Low byte first whatever the host's byte order: 300 is 0x012C and becomes 2C 01.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// A module's Identity as Get_Attributes_All answers it, name padded to the
// 47 bytes the query reads.
QByteArray identityReply(quint16 vendor, quint16 type, quint16 code, quint8 major, quint8 minor,
                         const QByteArray& name)
{
    // The fixed part takes 15 bytes: vendor, type and code 6, revision 2, status 2, serial number
    // 4, name length 1. "Input card" adds 10, which makes 25.
    QByteArray reply = le16(vendor) + le16(type) + le16(code) + char(major) + char(minor) + le16(0) +
                       QByteArray("\x01\x02\x03\x04", 4) + char(name.size()) + name;
    // The 25 bytes of "Input card" get 22 zeros here. A name of more than 32 bytes would pass 47
    // already, and qMax keeps the padding from going negative, so such a reply stays longer.
    reply.append(QByteArray(qMax(0, 47 - int(reply.size())), '\0'));
    return reply;
}

// The backplane port's reply: slot count, two unused bytes, the chassis's
// vendor, product type, code and revision, two unused bytes.
QByteArray chassisReply(quint16 slotCount, quint16 vendor, quint16 type, quint16 code, quint8 major,
                        quint8 minor)
{
    // These are 14 bytes, the shortest reply the backplane query accepts; a test below cuts one
    // byte off to fall under the limit. The second word, 0xFFFF, is a filler that must not
    // influence the result.
    return le16(slotCount) + le16(0xFFFF) + le16(vendor) + le16(type) + le16(code) + char(major) +
           char(minor) + le16(0);
}

// Status 0 is success in CIP. A test that wants a refusal passes a status and may still give
// well-formed data, so that the status alone decides.
ModularReply modularAnswer(const QByteArray& data, quint8 status = 0)
{
    ModularReply reply;
    reply.generalStatus = status;
    reply.data = data;
    return reply;
}

// The query's requests answered from tables; a request without an answer
// fails as if nothing came back.
struct ScriptedRequests : CModularRequests
{
    // One entry for each request in the order made, also for those that got no answer, so that the
    // tests can check what was asked and when the query stopped.
    struct Sent
    {
        int slot; // -1 for a request to the device itself
        quint8 service;
        QByteArray path;
    };
    // Registers the object as the one that carries the query's requests. The destructor puts null
    // there, not an earlier object, so two of these must not be alive at the same time. Copying is
    // deleted because the registration holds the address of this one object.
    ScriptedRequests() { SetModularRequests(this); }
    ~ScriptedRequests() override { SetModularRequests(nullptr); }
    ScriptedRequests(const ScriptedRequests&) = delete;
    ScriptedRequests& operator=(const ScriptedRequests&) = delete;

    bool Send(quint32, quint8 service, const QByteArray& path, ModularReply& reply) override
    {
        // Recorded before the answer is looked up; a request that fails is still seen by the
        // tests.
        sent.push_back({-1, service, path});
        if (!device)
            return false;
        reply = *device;
        return true;
    }
    bool SendToSlot(quint32, quint8 slot, ModularReply& reply) override
    {
        // The slot interface passes neither service nor path, so the entry holds 0x01,
        // Get_Attributes_All, and an empty path as fixed values. Only the slot number tells
        // something here.
        sent.push_back({slot, 0x01, QByteArray()});
        const auto found = slotReplies.find(slot);
        // A slot missing from the table counts as no answer at all. That differs from a reply with
        // a general status, and the query treats the two differently: it goes on after the first
        // and ends on status 8.
        if (found == slotReplies.end())
            return false;
        reply = found->second;
        return true;
    }
    // Leaves out the requests to the device itself, marked -1, and keeps the order of sending.
    QList<int> slotsAsked() const
    {
        QList<int> asked;
        for (const Sent& request : sent)
            if (request.slot >= 0)
                asked.append(request.slot);
        return asked;
    }

    // Without a value the device does not answer.
    std::optional<ModularReply> device;
    std::map<int, ModularReply> slotReplies;
    std::vector<Sent> sent;
};

// The chassis and cards of the fixtures in the library, chassis first.
class ModularQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This analyzer serves the filling of the library; the query has one of its own, which is
        // set to the full mode further down.
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
        for (const QString& path :
             {libraryFixture("chassis-4-slots.eds"), commandFixture("chassis-5-slots.eds"),
              libraryFixture("module-one-rack.eds"), commandFixture("pattern-card.eds"),
              commandFixture("pattern-adapter.eds"), commandFixture("backplane-adapter.eds"),
              commandFixture("lone-adapter.eds")}) {
            // Names the file in the failure text, as the assertion is the same for each of them.
            SCOPED_TRACE(path.toStdString());
            ASSERT_EQ(g_pLoadEdsRule->AddEdsToLibrary(inserter, analyzer, path), 1)
                << scene.links().sink.messages.join(u'\n').toStdString();
        }
        // The query reads EDS files through its own analyzer, which has to be initialised before
        // the first call of query().
        ASSERT_EQ(network.m_oAnalyze.Init(CAnalyzeEDS::MODE_FULL), 1);
        // The lines written while the library was filled are dropped, so that errors() tells of
        // the query alone. Texts and levels go together because errors() pairs them by index.
        scene.links().sink.messages.clear();
        scene.links().sink.levels.clear();
    }

    // The record of a detected device of that identity and product name,
    // and the identity found in the library.
    stEquipment& detect(quint16 code, const char* name = "Station")
    {
        // A new record for each call, so that a test looping over cases does not see the modules
        // or the chassis of the case before.
        record = std::make_unique<stEquipment>();
        // This address comes back in the error lines with three digits to a part, as
        // 010.001.002.005.
        record->stIdentity.dwIpAddress = StoredAddress(10, 1, 2, 5);
        std::strncpy(record->stIdentity.szProductName, name, sizeof record->stIdentity.szProductName - 1);
        // Vendor 1, device type 12, revision 1.1. The library's file name is made of these in
        // hexadecimal: code 65 gives 0001 000C 0041 01 01, so 0001000C00410101.eds.
        identity = CEdsFileName(1, 12, code, 1, 1);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(identity.FindInLibrary(CEdsFileName::TYPE_DEVICE)) << code;
        return *record;
    }
    // detect() has to come first: it makes the record and the identity handed over here.
    void query() { network.QueryModularDevice(identity, record.get()); }
    // The lines of level 0, which is the level the query's errors are written at.
    QStringList errors()
    {
        QStringList texts;
        for (int i = 0; i < scene.links().sink.messages.size(); ++i)
            if (scene.links().sink.levels.at(i) == 0)
                texts.append(scene.links().sink.messages.at(i));
        return texts;
    }
    // The slot has to exist in the record, so the tests assert the number of stored modules before
    // they ask for one.
    QByteArray slotFile(int slot) const { return record->pModuleEds.at(size_t(slot)).GetLibraryFileName(); }
    QByteArray slotName(int slot) const { return record->pModuleEds.at(size_t(slot)).GetProductName(); }

    // Declared first, so it is built before the other members and destroyed after them.
    CommandScene scene;
    CAnalyzeEDS analyzer;
    CEdsInserter inserter;
    CUserNetwork network;
    ScriptedRequests requests;
    std::unique_ptr<stEquipment> record;
    CEdsFileName identity;
};

// The product code selects the way of the query: the EDS of 64 describes a pattern to compare,
// that of 65 a query through the backplane, and that of 66 neither.
constexpr quint16 kPatternAdapter = 64;
constexpr quint16 kBackplaneAdapter = 65;
constexpr quint16 kLoneAdapter = 66;
// Type 7, code 32 and revision 2.1 make the library name 0001000700200201.eds, which the tests
// below expect for a slot holding this card.
const QByteArray kInputCard = identityReply(1, 7, 32, 2, 1, "Input card");

// A pattern query reads one block from the adapter and cuts it into elements of four bytes, one
// for each slot behind the adapter. An element of zeros is an empty slot; another value is matched
// with the external ID of a card.
TEST_F(ModularQueryTest, APatternQueryFindsTheCardWhoseElementDiffersFromTheEmptyOne)
{
    struct Case
    {
        const char* label;
        QByteArray reply;
        int moduleCount;
        bool chassisFound;
    };
    // Bytes 4 to 7 are the second element and become 01 00 0A 00, so the card is expected in slot
    // 2; the elements of slots 1, 3 and 4 stay zero.
    QByteArray sixteen(16, '\0');
    sixteen[4] = 0x01;
    sixteen[6] = 0x0A;
    // The adapter itself takes slot 0, so the count is one more than the whole elements: 16 / 4 +
    // 1 = 5, 18 / 4 + 1 = 5 with two bytes left over, and 12 / 4 + 1 = 4. The library has a
    // fitting chassis for five slots but not for four.
    const Case cases[] = {
        {"16 bytes: four slots behind the adapter", sixteen, 5, true},
        {"a partial element is left out", sixteen + QByteArray("\x07\x07", 2), 5, true},
        {"12 bytes: a chassis of four slots is not listed", sixteen.left(12), 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The sink and the request list live as long as the test, so each case has to start with
        // them empty.
        scene.links().sink.messages.clear();
        scene.links().sink.levels.clear();
        requests.sent.clear();
        requests.device = modularAnswer(c.reply);
        detect(kPatternAdapter);
        query();
        // One request is enough: the slots are not asked one by one in this way of the query.
        ASSERT_EQ(requests.sent.size(), 1u);
        // Get_Attribute_Single, with the path that follows naming class 4, the Assembly object,
        // instance 5, attribute 3.
        EXPECT_EQ(requests.sent[0].service, 0x0E);
        EXPECT_EQ(requests.sent[0].path, QByteArray("\x20\x04\x24\x05\x30\x03", 6));
        EXPECT_EQ(record->wModuleCount, c.moduleCount);
        // One in each case, although both the adapter's slot 0 and the card's slot 2 are filled.
        EXPECT_EQ(record->wModulesPresent, 1);
        ASSERT_EQ(int(record->pModuleEds.size()), c.moduleCount);
        EXPECT_EQ(slotFile(0), identity.GetLibraryFileName());
        // The external ID is kept as text of hexadecimal bytes, and it is stored also when no
        // chassis was found.
        EXPECT_EQ(record->pModuleEds[2].GetExternalID(), QByteArray("01 00 0A 00"));
        for (int slot = 1; slot < c.moduleCount; ++slot) {
            if (slot != 2) {
                EXPECT_EQ(slotName(slot), QByteArray("[Empty]")) << slot;
            }
        }
        // Without a chassis the modules are still stored, and the user gets one error line. The
        // card's file is checked just where the chassis is known.
        if (c.chassisFound) {
            EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
            EXPECT_EQ(record->pChassisEds->GetLibraryFileName(), QByteArray("0001006800120101.eds"));
            EXPECT_EQ(slotFile(2), QByteArray("0001000700280101.eds"));
        } else {
            EXPECT_EQ(errors().count(QStringLiteral(
                          "Device 010.001.002.005 : EDS file for chassis is not in device library\n")),
                      1)
                << errors().join(u'\n').toStdString();
        }
    }
}

TEST_F(ModularQueryTest, APatternQueryThatFailsOrIsRefusedStoresNoModule)
{
    // First no answer, then 16 bytes of the right length with status 8. The second shows that the
    // status is looked at before the data: by length alone it would give five slots.
    for (const std::optional<ModularReply>& reply :
         {std::optional<ModularReply>(),
          std::optional<ModularReply>(modularAnswer(QByteArray(16, '\0'), 0x08))}) {
        requests.device = reply;
        detect(kPatternAdapter);
        query();
        EXPECT_EQ(record->wModuleCount, 0);
        EXPECT_TRUE(record->pModuleEds.empty());
    }
}

// The adapter is asked for its backplane port first. The chassis named in that reply is looked up
// in the library, and the slots behind the adapter are then asked in rising order.
TEST_F(ModularQueryTest, TheBackplaneNamesTheChassisAndEachSlotIsAskedThroughIt)
{
    struct Case
    {
        const char* label;
        std::map<int, ModularReply> slotReplies;
        QList<int> asked;
        // Indexed by slot number. Slot 0 holds the adapter and is checked apart, so its entry here
        // is not read.
        QByteArray files[4];
    };
    const QByteArray card = "0001000700200201.eds";
    // No answer, or 46 bytes where 47 are needed, costs just that slot. Status 8 ends the whole
    // query: slot 3 has a reply ready in the last case but is not asked.
    const Case cases[] = {
        {"every slot answers",
         {{1, modularAnswer(kInputCard)}, {2, modularAnswer(kInputCard)}, {3, modularAnswer(kInputCard)}},
         {1, 2, 3},
         {"", card, card, card}},
        {"a slot that does not answer stays empty; the next is asked",
         {{1, modularAnswer(kInputCard)}, {3, modularAnswer(kInputCard)}},
         {1, 2, 3},
         {"", card, "", card}},
        {"a slot reply shorter than the identity leaves it empty",
         {{1, modularAnswer(kInputCard.left(46))},
          {2, modularAnswer(kInputCard)},
          {3, modularAnswer(kInputCard)}},
         {1, 2, 3},
         {"", "", card, card}},
        {"general status 8 ends the query",
         {{1, modularAnswer(kInputCard)},
          {2, modularAnswer(QByteArray(), 0x08)},
          {3, modularAnswer(kInputCard)}},
         {1, 2},
         {"", card, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        requests.sent.clear();
        // Four slots, and a chassis of type 0x68, code 0x10, revision 1.1, which is
        // 0001006800100101.eds in the library.
        requests.device = modularAnswer(chassisReply(4, 1, 0x68, 0x10, 1, 1));
        requests.slotReplies = c.slotReplies;
        detect(kBackplaneAdapter);
        query();
        // ASSERT, because the next lines read the first element.
        ASSERT_FALSE(requests.sent.empty());
        EXPECT_EQ(requests.sent[0].slot, -1);
        EXPECT_EQ(requests.sent[0].service, 0x01);
        // Class 0x66, instance 1; together with service 1 this reads the port's attributes in one
        // reply.
        EXPECT_EQ(requests.sent[0].path, QByteArray("\x20\x66\x24\x01", 4));
        EXPECT_EQ(requests.slotsAsked(), c.asked);
        EXPECT_EQ(record->pChassisEds->GetLibraryFileName(), QByteArray("0001006800100101.eds"));
        // The chassis reply sets the count, not the number of cards that answered, so it stays 4
        // when the query ended at slot 2. The slots not reached are stored as empty ones.
        EXPECT_EQ(record->wModuleCount, 4);
        ASSERT_EQ(record->pModuleEds.size(), 4u);
        EXPECT_EQ(slotFile(0), identity.GetLibraryFileName());
        for (int slot = 1; slot < 4; ++slot) {
            EXPECT_EQ(slotFile(slot), c.files[slot]) << slot;
            if (c.files[slot].isEmpty()) {
                EXPECT_EQ(slotName(slot), QByteArray("[Empty]")) << slot;
            }
        }
    }
}

// Cases where the query has to stop before it asks a slot. How far it came is seen from the
// chassis identity: it is missing when the reply could not be used, and present when the chassis
// was read but then turned down.
TEST_F(ModularQueryTest, TheBackplaneQueryEndsOnWhatItCannotUse)
{
    struct Case
    {
        const char* label;
        const char* productName;
        std::optional<ModularReply> device;
        QByteArray chassisFile; // the chassis identity's file name, empty when none was made
    };
    // Code 0x20 is not in the library; code 0x12 is, but the device does not go with it. Type 12
    // becomes 108, 0x6C in the file name, for the product name 1734-AENTR/B Adapter, while
    // 1734-AENT keeps 0x0C.
    const Case cases[] = {
        {"no answer", "Station", std::nullopt, ""},
        {"the port refuses", "Station", modularAnswer(chassisReply(4, 1, 0x68, 0x10, 1, 1), 0x05), ""},
        {"a reply under 14 bytes", "Station", modularAnswer(chassisReply(4, 1, 0x68, 0x10, 1, 1).left(13)),
         ""},
        {"a chassis not in the library", "Station", modularAnswer(chassisReply(4, 1, 0x68, 0x20, 1, 1)),
         "0001006800200101.eds"},
        {"a chassis the device does not fit", "Station", modularAnswer(chassisReply(5, 1, 0x68, 0x12, 1, 1)),
         "0001006800120101.eds"},
        {"a point I/O adapter's chassis type 12 is looked up as 108", "1734-AENTR/B Adapter",
         modularAnswer(chassisReply(4, 1, 12, 0x10, 1, 1)), "0001006C00100101.eds"},
        {"another adapter keeps type 12", "1734-AENT", modularAnswer(chassisReply(4, 1, 12, 0x10, 1, 1)),
         "0001000C00100101.eds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        requests.sent.clear();
        requests.device = c.device;
        // Slot 1 would answer, so an empty list of asked slots means that the query stopped by
        // itself and not for want of a reply.
        requests.slotReplies = {{1, modularAnswer(kInputCard)}};
        detect(kBackplaneAdapter, c.productName);
        query();
        EXPECT_TRUE(requests.slotsAsked().isEmpty());
        EXPECT_TRUE(record->pModuleEds.empty());
        if (c.chassisFile.isEmpty()) {
            EXPECT_FALSE(record->pChassisEds);
        } else {
            ASSERT_TRUE(record->pChassisEds);
            // GetFileName is compared here, as the name has to come from the identity even where
            // the library has no such file.
            EXPECT_EQ(record->pChassisEds->GetFileName(), c.chassisFile);
        }
    }
}

// A link address of one byte reaches from 0 to 255, so the 300 slots reported are cut to 256.
TEST_F(ModularQueryTest, ABackplaneOfMoreSlotsThanARoutePathByteNamesIsBounded)
{
    // No slot reply is scripted. Each slot fails, and the query still goes on to the last one.
    requests.device = modularAnswer(chassisReply(300, 1, 0x68, 0x10, 1, 1));
    detect(kBackplaneAdapter);
    query();
    EXPECT_EQ(record->wModuleCount, 256);
    const QList<int> asked = requests.slotsAsked();
    // 256 slots less slot 0, which is the adapter itself.
    ASSERT_EQ(asked.size(), 255);
    EXPECT_EQ(asked.constFirst(), 1);
    EXPECT_EQ(asked.constLast(), 255);
}

// The device would give a usable chassis reply, but its EDS offers no way to ask for modules, so
// nothing may be sent.
TEST_F(ModularQueryTest, ADeviceWithNeitherMethodIsNotModular)
{
    requests.device = modularAnswer(chassisReply(4, 1, 0x68, 0x10, 1, 1));
    detect(kLoneAdapter);
    query();
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(record->wModuleCount, 0);
    EXPECT_FALSE(record->pChassisEds);
}

// Code 65001 is 0xFDE9, hence the library name 0001000CFDE90203.eds for revision 2.3 in the tests
// below.
const QString kOpenerIdentity = QStringLiteral("--vendor 1 --device-type 12 --product-code 65001");
// The text carries the revision in two digits a part, so it fits a device started with revision
// 2.9. A test that runs the device with 2.3 has to spell out its own line.
const QString kNotFound =
    QStringLiteral("EDS file not found in base for the device OpENer PC Version 02.09\n");

// The detection in a network namespace of the test's own, as in the scan
// tests: the device library filled from fixtures or the shared EDS files.
class IdentifyScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine that allows no namespace skips the test instead of failing it. GoogleTest
        // still runs TearDown after a skip here.
        if (!network.Ready())
            GTEST_SKIP() << "no network namespace may be made here: " << network.Error();
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
        SetEdsPackerPath(QStringLiteral(KORVO_BIN_DIR "/EdsPacker"));
        ASSERT_TRUE(temporary.isValid());
        // The uploads unpack below this run's own temporary folder.
        previousTemporary = qgetenv("TMPDIR");
        // The folder itself was made with the fixture's members, before this change; from here on
        // the temporary folder of the code under test is this one, and leftovers() can look
        // through it.
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
    }
    // Packer path, adapter address, online session and TMPDIR belong to the whole process, so they
    // are put back for the test that comes next.
    void TearDown() override
    {
        SetEdsPackerPath(QString());
        SetSelectedAdapterIp(0);
        if (COnlineSession* session = GetOnlineSession())
            session->GoOffline();
        // qgetenv gives an empty array for a variable that is not set; it is then removed again
        // instead of being set to an empty text.
        if (previousTemporary.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTemporary);
    }
    int insert(const QString& path) { return g_pLoadEdsRule->AddEdsToLibrary(inserter, analyzer, path); }
    // Every shared EDS file but those named.
    void insertSharedBut(const QStringList& left)
    {
        for (const std::filesystem::path& file : sharedEdsFiles()) {
            const QString name = QString::fromStdString(file.filename().string());
            // The result is not checked, so a shared file that the library turns down does not
            // fail the test.
            if (!left.contains(name))
                insert(QString::fromStdString(file.string()));
        }
    }
    void setModuleAddress(quint32 ipStored) { ASSERT_TRUE(SetScannerAddress(ipStored)); }
    // Online on 127.0.C.1, the scan run with a short time limit.
    void scan(quint8 c)
    {
        // Each address block has the same layout: 254 for the scanner module, 1 for the adapter, 2
        // and up for the test devices. The tests use a block of their own for each scan.
        setModuleAddress(StoredAddress(127, 0, c, 254));
        // The limit is in milliseconds and has to be set before the command runs.
        ASSERT_EQ(GetNetConfigLink()->GetResources()->SetValue(
                      QStringLiteral("SYS_CONST\\MAX_TIME_NETWORK_DETECTION"), quint32(1000)),
                  1);
        SetSelectedAdapterIp(StoredAddress(127, 0, c, 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << sink().boxes.join(u'\n').toStdString();
        // Cleared after going online, so that the messages a test checks come from the scan alone,
        // also when a loop scans several times.
        sink().messages.clear();
        sink().levels.clear();
        sink().boxAnswers = {1};
        // A failed ASSERT in this helper ends the helper and not the test, which then goes on to
        // its own checks.
        ASSERT_EQ(scene.run(scene.network(), 0xFFFF0003u), 1);
    }
    RecordingSink& sink() { return scene.links().sink; }
    QStringList messagesAt(int level) { return LinesAtLevel(sink(), level); }
    QList<CAppParamGroup*> nodes(const QString& prefix) { return DetectedNodes(prefix); }
    // An empty text stands for a device listed without an EDS file; the tests compare with
    // QString() for that.
    QString fileOf(CAppParamGroup* node)
    {
        QString text;
        node->GetValue(QStringLiteral("INF_FILE_NAME"), text);
        return text;
    }
    // The archive EdsPacker -c makes of the file, in the run's folder.
    QString packed(const QString& eds)
    {
        // The file is copied into the run's folder because the packer works there and gets a bare
        // file name.
        const QString copy = QDir(temporary.path()).filePath(QFileInfo(eds).fileName());
        // QFile::copy does not overwrite, so a copy that is still there has to go first.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(eds, copy));
        QProcess packer;
        packer.setWorkingDirectory(temporary.path());
        packer.start(QStringLiteral(KORVO_BIN_DIR "/EdsPacker"),
                     {QStringLiteral("-c"), QStringLiteral("device.gz"), QFileInfo(eds).fileName()});
        // False when the packer could not be started as well as when it took longer than a minute.
        EXPECT_TRUE(packer.waitForFinished(60000));
        EXPECT_EQ(packer.exitCode(), 0) << packer.readAllStandardError().toStdString();
        // The copy goes once it is packed; leftovers() would report it otherwise.
        QFile::remove(copy);
        return QDir(temporary.path()).filePath(QStringLiteral("device.gz"));
    }
    // What is left in the run's temporary folder but the archives made.
    QStringList leftovers()
    {
        QStringList left;
        // Hidden entries and subfolders are walked too, so an unpacking folder that stayed behind
        // is reported even when it is empty.
        QDirIterator walk(temporary.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            if (!path.endsWith(QLatin1String(".gz")) && !path.endsWith(QLatin1String("_gz.h")) &&
                !path.endsWith(QLatin1String(".log")))
                left.append(QDir(temporary.path()).relativeFilePath(path));
        }
        return left;
    }
    // The device's received packets go to the run's log.
    QString devicelog() const { return QDir(temporary.path()).filePath(QStringLiteral("device.log")); }
    // The shared OpENer sample's file, and a device answering as it does at
    // 127.0.C.2 with the revision given, serving the archive when one is.
    static QString openerEds()
    {
        // The function is static so that a lambda without a captured object can call it, as the
        // archive test does further down.
        return QString::fromStdString((sharedEdsDir() / "opener_sample_app.eds").string());
    }
    // The address is number 2 of the block, so scan() has to be called with the same c to reach
    // it. The quotes hold the product name with its blank together as one argument.
    std::unique_ptr<EipTestDevice> openerDevice(quint8 c, const char* revision, const QString& archive)
    {
        const std::string address = "127.0." + std::to_string(c) + ".2";
        return std::make_unique<EipTestDevice>(
            deviceArguments(address.c_str(), archive,
                            kOpenerIdentity + QStringLiteral(" --revision ") + QLatin1String(revision) +
                                QStringLiteral(" --product-name 'OpENer PC'")));
    }
    std::string deviceArguments(const char* address, const QString& eds, const QString& identity)
    {
        // The address has to stay the first argument: the test with two devices replaces the start
        // of this text with "--addresses ".
        std::string arguments = std::string("--address ") + address +
                                " --broadcast 255.255.255.255 --time-limit 60 --log " +
                                devicelog().toStdString() + " " + identity.toStdString();
        // Without this argument the device serves no EDS, and an upload from it finds nothing.
        if (!eds.isEmpty())
            arguments += " --eds " + eds.toStdString();
        return arguments;
    }

    // Declared first, so the namespace is made before the scene and the other members are built,
    // and outlives them.
    OwnNetwork network;
    CommandScene scene;
    CAnalyzeEDS analyzer;
    CEdsInserter inserter;
    QTemporaryDir temporary;
    QByteArray previousTemporary;
};

// The device reports 2.9 while the shared file is for 2.3. The minor revision may differ, so the
// file for 2.3 is taken and the device is not asked for its own.
TEST_F(IdentifyScanTest, AnotherMinorRevisionIsFoundInTheLibraryWithoutAnUpload)
{
    KORVO_REQUIRE_SHARED_EDS();
    insertSharedBut({});
    const std::unique_ptr<EipTestDevice> device = openerDevice(5, "2.9", QString());
    ASSERT_TRUE(device->Ready()) << device->ReadyLine();
    scan(5);
    const QList<CAppParamGroup*> found = nodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(found.size(), 1) << messagesAt(0).join(u'\n').toStdString();
    EXPECT_EQ(fileOf(found[0]), QStringLiteral("0001000CFDE90203.eds"));
    EXPECT_TRUE(messagesAt(0).isEmpty()) << messagesAt(0).join(u'\n').toStdString();
    // The device is stopped before its log is read, so that the log is complete.
    device->Stop();
    QFile log(devicelog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray packets = log.readAll();
    // Class 0xF5, instance 1. Finding this request shows that the log does hold the scan's
    // packets; without it, the missing File request below would prove nothing.
    EXPECT_TRUE(packets.contains("20f52401")) << "the TCP/IP object was read";
    // Class 0x37, instance 0xC8: the path an upload of the EDS would begin with.
    EXPECT_FALSE(packets.contains("203724c8")) << "no File object request";
}

TEST_F(IdentifyScanTest, AnEdsTheLibraryLacksIsTakenFromTheDeviceAndTheLibraryShowsIt)
{
    KORVO_REQUIRE_SHARED_EDS();
    const QString eds = openerEds();
    // Both samples are left out, so that the library has no file for this device and the scan has
    // to turn to the device.
    insertSharedBut({QStringLiteral("opener_sample_app.eds"), QStringLiteral("cipster_sample_app.eds")});
    const QString archive = packed(eds);
    const std::unique_ptr<EipTestDevice> device = openerDevice(6, "2.3", archive);
    ASSERT_TRUE(device->Ready()) << device->ReadyLine();
    scan(6);
    const QList<CAppParamGroup*> found = nodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(found.size(), 1) << messagesAt(0).join(u'\n').toStdString();
    EXPECT_EQ(fileOf(found[0]), QStringLiteral("0001000CFDE90203.eds"));
    EXPECT_TRUE(messagesAt(0).isEmpty()) << messagesAt(0).join(u'\n').toStdString();
    // The node's file name alone is not enough; the file has to have arrived in the library's
    // folder.
    EXPECT_TRUE(QFileInfo::exists(scene.libraryScene.libraryFile(QStringLiteral("0001000CFDE90203.eds"))));
    EXPECT_TRUE(leftovers().isEmpty())
        << "the unpacking folder is removed: " << leftovers().join(u' ').toStdString();
    device->Stop();
}

TEST_F(IdentifyScanTest, AListedFileThatIsGoneIsTakenFromTheDeviceAgain)
{
    KORVO_REQUIRE_SHARED_EDS();
    const QString eds = openerEds();
    // The file is inserted and then deleted from the disk, so the library still lists an EDS it
    // can no longer open. Being listed must not keep the scan from fetching it.
    ASSERT_EQ(insert(eds), 1);
    const QString listed = scene.libraryScene.libraryFile(QStringLiteral("0001000CFDE90203.eds"));
    ASSERT_TRUE(QFile::remove(listed));
    const QString archive = packed(eds);
    const std::unique_ptr<EipTestDevice> device = openerDevice(7, "2.3", archive);
    ASSERT_TRUE(device->Ready()) << device->ReadyLine();
    scan(7);
    const QList<CAppParamGroup*> found = nodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(fileOf(found[0]), QStringLiteral("0001000CFDE90203.eds"));
    EXPECT_TRUE(QFileInfo::exists(listed)) << "the library's file is back";
    device->Stop();
}

TEST_F(IdentifyScanTest, WithoutAnEdsAnywhereTheDeviceIsListedWithoutOne)
{
    struct Case
    {
        const char* label;
        bool serve;         // the device serves the packed EDS
        bool packerPresent; // the compressor is where the upload looks
        quint8 block;
    };
    // The case without a compressor comes last because the path it sets is not put back within the
    // loop; TearDown does that.
    const Case cases[] = {
        {"no File object", false, true, 8},
        {"the compressor absent", true, false, 9},
    };
    KORVO_REQUIRE_SHARED_EDS();
    const QString eds = openerEds();
    const QString archive = packed(eds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.packerPresent)
            SetEdsPackerPath(QDir(temporary.path()).filePath(QStringLiteral("no-such-packer")));
        // Revision 2.9, as kNotFound spells that revision.
        const std::unique_ptr<EipTestDevice> device =
            openerDevice(c.block, "2.9", c.serve ? archive : QString());
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        scan(c.block);
        const QList<CAppParamGroup*> found = nodes(QStringLiteral("NET_EQUIP"));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(fileOf(found[0]), QString());
        // Compared as a whole list: exactly this one error and no other.
        EXPECT_EQ(messagesAt(0), QStringList{kNotFound});
        EXPECT_FALSE(
            QFileInfo::exists(scene.libraryScene.libraryFile(QStringLiteral("0001000CFDE90203.eds"))));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
        device->Stop();
        // The next case goes online again with another adapter address, so the session has to end
        // here.
        GetOnlineSession()->GoOffline();
    }
}

// A modular station end to end: the backplane adapter of the fixtures, its
// chassis and a card in each slot served by the test device, asked through
// the explicit-message helper; its nodes stand below the device, and
// tshark decodes the detection's packets, the ListIdentity and each request,
// without a warning.
TEST_F(IdentifyScanTest, AModularStationIsListedWithItsChassisAndCardsAndItsPacketsDecodeCleanly)
{
    // This library holds just the three files the station needs; the shared EDS files are not
    // used, and the test runs without them.
    for (const QString& path : {libraryFixture("chassis-4-slots.eds"), libraryFixture("module-one-rack.eds"),
                                commandFixture("backplane-adapter.eds")})
        ASSERT_EQ(insert(path), 1) << path.toStdString();
    EipTestDevice station(
        deviceArguments("127.0.17.2", QString(),
                        QStringLiteral("--vendor 1 --device-type 12 --product-code 65 "
                                       "--revision 1.1 --product-name 'Backplane adapter'")));
    ASSERT_TRUE(station.Ready()) << station.ReadyLine();
    // Sends one command to the running device and checks that it was accepted. A refused command
    // would otherwise show up much later as a missing node.
    const auto script = [&station](const std::string& command) {
        const std::string said = station.Control(command);
        EXPECT_NE(said.find("\"ok\": true"), std::string::npos) << command << " -> " << said;
    };
    // The same bytes as in the scripted tests, sent as hexadecimal text, so both ways of testing
    // work with one picture of the chassis.
    script("attr class=0x66 instance=1 attribute=all hex=" +
           chassisReply(4, 1, 0x68, 0x10, 1, 1).toHex().toStdString());
    for (int slot : {1, 2, 3})
        script("attr slot=" + std::to_string(slot) +
               " class=1 instance=1 attribute=all hex=" + kInputCard.toHex().toStdString());
    script("set slots=1,2,3");

    // Without tshark the nodes and the device's log are still checked; the decoding alone is left
    // out at the end.
    const bool judged = haveProgram("tshark");
    const std::string file =
        QDir(temporary.path()).filePath(QStringLiteral("detection.pcapng")).toStdString();
    std::unique_ptr<LoopbackCapture> capture;
    // Started before the scan, so that the capture holds the ListIdentity too. 44818 is the port
    // of EtherNet/IP.
    if (judged)
        capture = std::make_unique<LoopbackCapture>("port 44818", 60, file);
    scan(17);

    const QList<CAppParamGroup*> devices = nodes(QStringLiteral("NET_EQUIP"));
    const QList<CAppParamGroup*> chassis = nodes(QStringLiteral("NET_CHASSIS"));
    const QList<CAppParamGroup*> modules = nodes(QStringLiteral("NET_MODULE"));
    ASSERT_EQ(devices.size(), 1) << messagesAt(0).join(u'\n').toStdString();
    EXPECT_TRUE(messagesAt(0).isEmpty()) << messagesAt(0).join(u'\n').toStdString();
    EXPECT_EQ(fileOf(devices[0]), QStringLiteral("0001000C00410101.eds"));
    ASSERT_EQ(chassis.size(), 1);
    // A node's reference is the key of its parent; this puts the chassis below the device.
    EXPECT_EQ(chassis[0]->GetRef(), devices[0]->GetKey());
    EXPECT_EQ(fileOf(chassis[0]), QStringLiteral("0001006800100101.eds"));
    // Four and not three: the adapter is listed a second time as the module in slot 0.
    ASSERT_EQ(modules.size(), 4);
    EXPECT_EQ(fileOf(modules[0]), QStringLiteral("0001000C00410101.eds"));
    for (int slot = 1; slot < 4; ++slot) {
        EXPECT_EQ(modules[slot]->GetRef(), chassis[0]->GetKey());
        EXPECT_EQ(fileOf(modules[slot]), QStringLiteral("0001000700200201.eds")) << slot;
    }
    // The network list shows the device at its top, the chassis below the
    // device and the four slots below the chassis.
    const QString shown = namedDump(scene.network(), scene.links().networkTree);
    EXPECT_EQ(shown.toStdString(), "Backplane adapter : 127.  0. 17.  2\n"
                                   "  Chassis 4 Revision 1.1\n"
                                   "    Backplane adapter Revision 1.1\n"
                                   "    Input card Revision 2.1\n"
                                   "    Input card Revision 2.1\n"
                                   "    Input card Revision 2.1\n");
    station.Stop();
    QFile log(devicelog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray packets = log.readAll();
    // Each slot asked once, routed through port 1 to its link address:
    // Unconnected Send to the Connection Manager, tick 6, 0x9A ticks, the
    // six bytes of Get_Attributes_All to the Identity, one word of route.
    for (const char* slot : {"01", "02", "03"})
        EXPECT_EQ(packets.count(QByteArray("520220062401069a0600010220012401010001") + slot), 1) << slot;
    // The skip stands after the other checks, so a failure found above is still reported.
    if (!judged)
        GTEST_SKIP() << "tshark not found; the packets are not decoded";
    if (!capture->Running())
        GTEST_SKIP() << "tshark cannot capture here: " << capture->Reason();
    // The capture has to be finished before its file is decoded.
    ASSERT_TRUE(capture->Finish());
    const std::string decoded = DecodeCapture(file, "-V -Y 'enip || cip'");
    // Checked before the complaints, because an empty decoding would have no complaints either.
    for (const char* expected : {"List Identity", "Unconnected Send", "Get Attributes All"})
        EXPECT_NE(decoded.find(expected), std::string::npos) << expected << "\n" << decoded;
    EXPECT_EQ(CaptureComplaints(decoded), "") << decoded;
}

// The progress window as the tests watch it: every position and status,
// and Cancel pressed when the condition first holds at a pump.
struct WatchedProgress : CAppHostInterface
{
    // Takes the place of the host interface given, which the destructor puts back. The object must
    // therefore go before the one it replaces.
    explicit WatchedProgress(CAppHostInterface* previous) : m_previous(previous) { SetPtr(this); }
    ~WatchedProgress() { SetPtr(m_previous); }
    WatchedProgress(const WatchedProgress&) = delete;
    WatchedProgress& operator=(const WatchedProgress&) = delete;

    bool IsKeyDown(Key) override { return false; }
    int RunSheet(CAppSheet&) override { return 2; }
    void UpdateProgress(CAppDlgProgress& dialog) override
    {
        positions.append(dialog.GetPos());
        // A status is noted when it changes, while positions are noted at each update.
        if (statuses.isEmpty() || statuses.constLast() != dialog.GetStatus())
            statuses.append(dialog.GetStatus());
    }
    void PumpProgress(CAppDlgProgress& dialog) override
    {
        ++pumps;
        // Calling an empty std::function throws, so it is tested first; a test that does not want
        // to cancel leaves it empty. The flag makes the press happen once.
        if (cancelWhen && !cancelled && cancelWhen()) {
            cancelled = true;
            dialog.Cancel();
        }
    }

    std::function<bool()> cancelWhen;
    bool cancelled = false;
    int pumps = 0;
    QList<int> positions;
    QStringList statuses;

private:
    CAppHostInterface* m_previous;
};

// Cancel is seen when the record of the second device has been read: the
// first device's node stays, and the library, which took the first
// device's EDS, is shown again; seen before the first device was
// identified, nothing is listed and the library is left as it is.
TEST_F(IdentifyScanTest, CancelBeforeAndAfterAnUpload)
{
    KORVO_REQUIRE_SHARED_EDS();
    const QString eds = openerEds();
    const QString archive = packed(eds);
    struct Case
    {
        const char* label;
        const char* cancelOn; // the output line after which Cancel is pressed
        int nodes;
        bool libraryShownAgain;
        quint8 block;
    };
    // The order matters: the first case must leave the library without the device's file, so that
    // the second one still has something to upload.
    const Case cases[] = {
        {"before the upload", "Device detected: 127.0.14.2", 0, false, 14},
        {"after the upload", "Device detected: 127.0.15.3", 1, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string first = "127.0." + std::to_string(c.block) + ".2";
        const std::string second = "127.0." + std::to_string(c.block) + ".3";
        // One process for both, as the limited broadcast reaches one socket
        // of its port: the first serves the EDS, the second answers the
        // broadcast a little later than the first.
        EipTestDevice pair(deviceArguments((first + "," + second).c_str(), QString(), QString())
                               .replace(0, std::strlen("--address "), "--addresses "));
        // Both addresses have to be served before the control commands name them.
        ASSERT_TRUE(pair.Ready()) << pair.ReadyLine();
        for (const std::string& command : {"set device=" + first +
                                               " vendor=1 device_type=12 product_code=65001 revision=2.3 "
                                               "product_name=\"OpENer PC\" eds=" +
                                               archive.toStdString(),
                                           "set device=" + second + " delay_ms=300"}) {
            const std::string said = pair.Control(command);
            ASSERT_NE(said.find("\"ok\": true"), std::string::npos) << command << " -> " << said;
        }
        // The tree's count is compared before and after the scan: it rises when the library is
        // shown again and stays the same when it is not.
        const std::size_t shownBefore = scene.links().libraryTree.Count();
        WatchedProgress progress(&scene.links().host);
        const QString line = QString::fromLatin1(c.cancelOn);
        // scan() clears the messages before it runs the command, so a line of the case before
        // cannot trigger the press.
        progress.cancelWhen = [this, line] { return sink().messages.contains(line); };
        scan(c.block);
        EXPECT_TRUE(progress.cancelled);
        EXPECT_EQ(nodes(QStringLiteral("NET_EQUIP")).size(), c.nodes);
        if (c.nodes == 0) {
            // The first device's line triggered the press; the second device must not be announced
            // after it.
            EXPECT_FALSE(
                messagesAt(2).contains(QStringLiteral("Device detected: ") + QString::fromStdString(second)));
        }
        if (c.libraryShownAgain) {
            EXPECT_GT(scene.links().libraryTree.Count(), shownBefore);
        } else {
            EXPECT_EQ(scene.links().libraryTree.Count(), shownBefore);
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
        pair.Stop();
        GetOnlineSession()->GoOffline();
    }
}

// A time limit under 100 ms counts as 100: the progress steps by whole
// milliseconds and stays below 100.
TEST_F(IdentifyScanTest, ATimeLimitUnder100MsCountsAs100)
{
    WatchedProgress progress(&scene.links().host);
    // The steps of scan() are written out here because scan() would set the limit to 1000.
    setModuleAddress(StoredAddress(127, 0, 16, 254));
    ASSERT_EQ(GetNetConfigLink()->GetResources()->SetValue(
                  QStringLiteral("SYS_CONST\\MAX_TIME_NETWORK_DETECTION"), quint32(40)),
              1);
    SetSelectedAdapterIp(StoredAddress(127, 0, 16, 1));
    ASSERT_EQ(GetOnlineSession()->GoOnline(), 1);
    sink().boxAnswers = {1};
    ASSERT_EQ(scene.run(scene.network(), 0xFFFF0003u), 1);
    ASSERT_FALSE(progress.positions.isEmpty());
    // More than one pump means that the scan went on polling instead of ending at once.
    EXPECT_GT(progress.pumps, 1) << "the scan polled";
    for (int position : progress.positions) {
        EXPECT_GE(position, 0);
        EXPECT_LT(position, 100);
    }
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Devices Detection...")));
    // No test device runs in this block, so the scan ends by its time limit with nothing listed.
    EXPECT_TRUE(nodes(QStringLiteral("NET_EQUIP")).isEmpty());
}

// Where and with what the upload unpacks: a folder of its own below the
// temporary folder (another's "DecompressEDS" left as it is, a name with
// blanks and quotes handed over whole), the program folder's compressor,
// which is stopped past its time limit.
TEST_F(IdentifyScanTest, TheUploadUnpacksInAFolderOfItsOwnAndStopsACompressorThatHangs)
{
    KORVO_REQUIRE_SHARED_EDS();
    const QString eds = openerEds();
    const QString archive = packed(eds);
    // It has the name that the upload's own folder begins with, so a careless removal of that
    // folder would hit this one.
    const QString stranger = QDir(temporary.path()).filePath(QStringLiteral("DecompressEDS"));
    ASSERT_TRUE(QDir().mkpath(stranger));
    {
        QFile kept(QDir(stranger).filePath(QStringLiteral("kept.txt")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("another program's file");
    }
    const QString hanging = QDir(temporary.path()).filePath(QStringLiteral("hanging-packer"));
    {
        QFile script(hanging);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // With exec the sleep takes the shell's place, so stopping the process stops the sleep
        // itself and leaves no child behind.
        script.write("#!/bin/sh\nexec sleep 30\n");
    }
    // A new file is not executable; without this the script would fail to start, and the time
    // limit would not be tested.
    QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString odd = QDir(temporary.path()).filePath(QStringLiteral("a folder \"with' quotes"));
    ASSERT_TRUE(QDir().mkpath(odd));
    struct Case
    {
        const char* label;
        QString temporaryFolder;
        QString packer; // empty: the program folder's
        bool taken;
        quint8 block;
    };
    // The first case takes no file, the second uploads it, and the third needs the removal at the
    // top of the loop to have something to upload again.
    const Case cases[] = {
        {"a compressor that does not end", temporary.path(), hanging, false, 18},
        {"beside another's DecompressEDS folder", temporary.path(), QString(), true, 19},
        {"below a folder named with blanks and quotes (the library's file gone)", odd, QString(), true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Once an earlier case has uploaded the EDS, the device would be identified without asking
        // for it; with the file gone the upload has to run in each case.
        QFile::remove(scene.libraryScene.libraryFile(QStringLiteral("0001000CFDE90203.eds")));
        qputenv("TMPDIR", c.temporaryFolder.toLocal8Bit());
        SetEdsPackerPath(c.packer.isEmpty() ? QStringLiteral(KORVO_BIN_DIR "/EdsPacker") : c.packer);
        // Half a second against a sleep of 30, for the hanging compressor only.
        SetEdsPackerTimeLimit(c.packer.isEmpty() ? 0 : 500);
        const std::unique_ptr<EipTestDevice> device = openerDevice(c.block, "2.3", archive);
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        scan(c.block);
        // Put back right after the scan, before an ASSERT below can leave the test.
        SetEdsPackerTimeLimit(0);
        const QList<CAppParamGroup*> found = nodes(QStringLiteral("NET_EQUIP"));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(fileOf(found[0]), c.taken ? QStringLiteral("0001000CFDE90203.eds") : QString());
        if (c.taken) {
            EXPECT_TRUE(messagesAt(0).isEmpty()) << messagesAt(0).join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(messagesAt(0).contains(QStringLiteral(
                "The EDS compressor did not end in time; the EDS file of the device is not taken.\n")))
                << messagesAt(0).join(u'\n').toStdString();
            // Two lines are expected: the reason, then the usual one for a device without an EDS,
            // here with the device's revision 2.3.
            EXPECT_TRUE(messagesAt(0).contains(
                QStringLiteral("EDS file not found in base for the device OpENer PC Version 02.03\n")));
        }
        EXPECT_TRUE(QFileInfo::exists(QDir(stranger).filePath(QStringLiteral("kept.txt"))))
            << "another's folder is left as it is";
        // The hyphen tells the upload's folders from the stranger's "DecompressEDS". leftovers()
        // cannot be used here, since the test itself has put files and folders below the temporary
        // folder.
        const QStringList left = QDir(c.temporaryFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.filter(QStringLiteral("DecompressEDS-")).isEmpty()) << left.join(u' ').toStdString();
        device->Stop();
        GetOnlineSession()->GoOffline();
    }
}

// A gzip member of the EDS compressor's format with the stored name given.
QByteArray gzipMember(const QByteArray& storedName, const QByteArray& content)
{
    z_stream stream = {};
    // 31 is the largest window, 15, plus 16, which makes zlib write a gzip header and trailer in
    // place of its own.
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    gz_header header = {};
    QByteArray name = storedName;
    // zlib keeps the pointer and reads the name up to its terminating zero while it compresses, so
    // the copy and the header have to live until deflate has run.
    header.name = reinterpret_cast<Bytef*>(name.data());
    EXPECT_EQ(deflateSetHeader(&stream, &header), Z_OK);
    // Large enough for the result in one go, with room for the header and the stored name, because
    // deflate is called a single time.
    QByteArray out(int(deflateBound(&stream, uLong(content.size())) + 64 + name.size()), '\0');
    // The field has no const in its type, but deflate does not write to its input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_STREAM_END confirms that the input was taken whole and the trailer written; Z_OK would
    // mean that the output was too small.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST_F(IdentifyScanTest, AHostileArchiveWritesNothingOutsideItsFolderAndIsNotTaken)
{
    KORVO_REQUIRE_SHARED_EDS();
    // A file that cannot be opened gives an empty array, which the assertion below reports.
    const QByteArray eds = [] {
        QFile file(openerEds());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(eds.isEmpty());
    struct Case
    {
        const char* label;
        QByteArray archive;
        quint8 block;
    };
    // The place the member named "../escape.EDS" would reach from an unpacking folder directly
    // below the temporary one. The second member names the same place by its full path.
    const QString outside = QDir(temporary.path()).filePath(QStringLiteral("escape.EDS"));
    // The last archive begins with a valid EDS, and its 4 MiB of zeros push it over the limit by
    // the length of that member. It is refused for its size and not for its content.
    const Case cases[] = {
        {"a member named up out of the folder and one by absolute path",
         gzipMember("../escape.EDS", QByteArray("[File]\r\n")) +
             gzipMember(outside.toLocal8Bit(), QByteArray("[File]\r\n")),
         10},
        {"not an archive", QByteArray(4096, 'x'), 11},
        {"a member that is no EDS", gzipMember("device.eds", QByteArray(300, '\x01')), 12},
        {"an archive over 4 MiB", gzipMember("big.eds", eds) + QByteArray(4 * 1024 * 1024, '\0'), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The ending .gz keeps the served file out of what leftovers() reports.
        const QString served = QDir(temporary.path()).filePath(QStringLiteral("hostile.gz"));
        {
            QFile file(served);
            // The same file is used for the cases in turn; truncating it keeps the end of a longer
            // archive from staying behind a shorter one.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.archive), c.archive.size());
        }
        const std::unique_ptr<EipTestDevice> device = openerDevice(c.block, "2.9", served);
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        scan(c.block);
        const QList<CAppParamGroup*> found = nodes(QStringLiteral("NET_EQUIP"));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(fileOf(found[0]), QString());
        // The line has to be among the errors; others may stand beside it, as the cases fail for
        // different reasons.
        EXPECT_TRUE(messagesAt(0).contains(kNotFound)) << messagesAt(0).join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(outside));
        // One level further up, which the name would reach if it were taken from the temporary
        // folder itself.
        EXPECT_FALSE(QFileInfo::exists(QDir(temporary.path()).filePath(QStringLiteral("../escape.EDS"))));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
        device->Stop();
        GetOnlineSession()->GoOffline();
    }
}

} // namespace
} // namespace korvo::test
