// The entry state: what a reset restores and what it keeps, the bounds of
// board and channel, the modified flag in diagnostic mode.
#include "BaseGlobalEntry.h"

#include "BaseCommandIds.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The two callbacks do nothing because the tests only store and compare their addresses.
void statusCallback(quint32, quint32, quint32) {}
void addressCallback(const quint8*) {}

// Lives outside the test so that the hook lambdas can append to it without capturing anything.
QList<char> resetOrder;

// The entry state belongs to the whole process and is reached through free functions, so each test
// begins and ends with a reset. A reset does not cover everything: the option word, the data
// alignment, the host status callback and the target revisions keep what a test gave them.
class EntryStateTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override
    {
        // The hooks go first, because the reset two lines below would otherwise call them once
        // more. Diagnostic mode is switched off as well, since it freezes the modified flag and
        // would disturb the next test.
        SetResetOptionsHooks(nullptr, nullptr);
        SetDiagnosticMode(0);
        ResetGlobals();
    }
};

// Moves the state away from its start values, so that a value found at its start value after a
// reset was really put back. Both objects stay with the caller and are stored by address, so they
// must live as long as the checks that read them.
void changeEverything(st_hardware_custom& hardware, CAppParam& param)
{
    SetChannelNumber(7);
    SetBoardNumber(4);
    SetProtocolNumber(156);
    SetBoardType(3);
    SetModified(1);
    SetDevMode(1);
    SetExpertMode(1);
    SetLibraryRootKey(QStringLiteral("OTHER"));
    SetProtocolDescription(new CAppParamGroup(QStringLiteral("P")));
    SetLastNexilaneNumber(12);
    SetDisplayOption(new CAppParamGroup(QStringLiteral("D")));
    SetCurrentCommand(20014);
    SetCommandExecute(0);
    SetLastMessageAddress({10, 1, 2, 3});
    SetHostAddressCallback(&addressCallback);
    SetHostStatusCallback(&statusCallback);
    SetRememberedParam(&param);
    SetTargetVendorCode(11);
    SetTargetProductType(12);
    SetTargetProductCode(13);
    SetTargetMajorRevision(2);
    SetTargetMinorRevision(9);
    SetNoTestFlag(1);
    SetMaxTargetsAndDevices(10);
    SetInfoOption(0x40);
    SetDataAlignment(2);
    SetHardwareCustom(&hardware);
}

TEST_F(EntryStateTest, ResetRestoresTheChannelStartValues)
{
    st_hardware_custom hardware;
    CAppParam param;
    changeEverything(hardware, param);
    EXPECT_EQ(ResetGlobals(), 1);

    // One table serves getters of different types by bringing each result to qint64. Pointers,
    // callbacks and the address are reduced to a comparison that yields 0 or 1, so "host status
    // callback" expects 1 when the stored pointer is still statusCallback.
    struct Case
    {
        const char* name;
        std::function<qint64()> value;
        qint64 expected;
    };
    // The expected values differ from those set by changeEverything where a reset applies: the
    // board goes from 4 back to 1, the maximum from 10 back to 256. The rows after the inner
    // comment expect the changed values themselves.
    const Case cases[] = {
        {"board", [] { return GetBoardNumber(); }, 1},
        {"channel", [] { return GetChannelNumber(); }, 0},
        {"protocol", [] { return GetProtocolNumber(); }, 0},
        {"board type", [] { return GetBoardType(); }, 0},
        {"modified", [] { return IsModified(); }, 0},
        {"developer", [] { return IsDevMode(); }, 0},
        {"expert", [] { return IsExpertMode(); }, 0},
        {"protocol description", [] { return GetProtocolDescription() != nullptr; }, 0},
        {"last number", [] { return GetLastNexilaneNumber(); }, -1},
        {"host number", [] { return GetHostNumber(); }, -1},
        {"display options", [] { return GetDisplayOption() != nullptr; }, 0},
        {"current command", [] { return GetCurrentCommand(); }, 20005},
        {"execute flag", [] { return IsCommandExecute(); }, 1},
        {"last message address", [] { return GetLastMessageAddress() != IpAddressBytes{}; }, 0},
        {"host address callback", [] { return GetHostAddressCallback() != nullptr; }, 0},
        {"remembered parameter", [] { return GetRememberedParam() != nullptr; }, 0},
        {"vendor code", [] { return GetTargetVendorCode(); }, 0},
        {"product type", [] { return GetTargetProductType(); }, 0},
        {"product code", [] { return GetTargetProductCode(); }, 0},
        {"no-test flag", [] { return GetNoTestFlag(); }, 0},
        {"maximum targets and devices", [] { return GetMaxTargetsAndDevices(); }, 256},
        // Not reset.
        {"option word", [] { return GetInfoOption(); }, 0x40},
        {"data alignment", [] { return GetDataAlignmentValue(); }, 2},
        {"host status callback", [] { return GetHostStatusCallback() == &statusCallback; }, 1},
        {"major revision", [] { return GetTargetMajorRevision(); }, 2},
        {"minor revision", [] { return GetTargetMinorRevision(); }, 9},
    };
    for (const Case& check : cases)
        EXPECT_EQ(check.value(), check.expected) << check.name;
    // The root key is a text and does not fit the numeric table. It returns from "OTHER" to its
    // start value, while the hardware pointer below survives the reset.
    EXPECT_EQ(GetLibraryRootKey(), "SYS_ROOT");
    EXPECT_EQ(GetHardwareCustom(), &hardware);
}

TEST_F(EntryStateTest, ResetPutsBackTheNetworkOptionsThenTheConfigurationOptions)
{
    resetOrder.clear();
    SetResetOptionsHooks([] { resetOrder.append('n'); }, [] { resetOrder.append('c'); });
    ResetGlobals();
    // The order counts here, not just the two calls: 'c' before 'n' would fail.
    EXPECT_EQ(resetOrder, (QList<char>{'n', 'c'}));
}

TEST_F(EntryStateTest, BoardAndChannelOutsideTheirRangeRaiseAndKeepTheValue)
{
    struct Case
    {
        void (*set)(quint32);
        quint32 (*get)();
        quint32 value;
        bool accepted;
    };
    const Case cases[] = {
        {SetBoardNumber, GetBoardNumber, 0, false},
        {SetBoardNumber, GetBoardNumber, 1, true},
        {SetBoardNumber, GetBoardNumber, 8, true},
        {SetBoardNumber, GetBoardNumber, 9, false},
        {SetChannelNumber, GetChannelNumber, 0, true},
        {SetChannelNumber, GetChannelNumber, 31, true},
        {SetChannelNumber, GetChannelNumber, 32, false},
        {SetChannelNumber, GetChannelNumber, 0xFFFFFFFFu, false},
    };
    for (const Case& check : cases) {
        // The cases run on one state, so a refused value is compared with what the case before it
        // left. Board 9 must leave 8 in place, and channels 32 and 0xFFFFFFFF must both leave 31.
        const quint32 before = check.get();
        if (check.accepted) {
            EXPECT_NO_THROW(check.set(check.value)) << check.value;
            EXPECT_EQ(check.get(), check.value);
        } else {
            // The setters throw a plain int with the value 0, not a CAppException. An exception of
            // another type would pass this handler and fail the test, and a setter that returns
            // normally reaches ADD_FAILURE.
            try {
                check.set(check.value);
                ADD_FAILURE() << check.value << " was accepted";
            } catch (int code) {
                EXPECT_EQ(code, 0);
            }
            EXPECT_EQ(check.get(), before);
        }
    }
}

TEST_F(EntryStateTest, ModifiedFlagDoesNotChangeInDiagnosticMode)
{
    struct Case
    {
        int diagnostic;
        int before;
        int set;
        int after;
    };
    // Each row reads diagnostic, before, set, after. In {1, 1, 0, 1} the flag is 1, diagnostic
    // mode is on, clearing is attempted and the flag stays 1; so the mode blocks clearing as well
    // as setting.
    const Case cases[] = {{0, 0, 1, 1}, {0, 1, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 1}};
    for (const Case& check : cases) {
        // Diagnostic mode must be off while the starting value is set. Otherwise the fourth row
        // could not bring the flag from 0, left by the third, to 1.
        SetDiagnosticMode(0);
        SetModified(check.before);
        SetDiagnosticMode(check.diagnostic);
        SetModified(check.set);
        EXPECT_EQ(IsModified(), check.after) << check.diagnostic << check.before << check.set;
    }
}

TEST_F(EntryStateTest, NullDisplayOptionsEmptyTheHolderAndRaise)
{
    SetDisplayOption(new CAppParamGroup(QStringLiteral("D")));
    ASSERT_NE(GetDisplayOption(), nullptr);
    try {
        // A null pointer is not simply refused: the options set before are dropped and then the
        // exception is raised, so a caller that catches it finds no display options.
        SetDisplayOption(nullptr);
        FAIL() << "no exception";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW(), "Exception >Bad pointer");
    }
    EXPECT_EQ(GetDisplayOption(), nullptr);
}

} // namespace
