// The item interface wrappers against a recording interface.
#include "BaseInterfaceTag.h"

#include "BaseHostMessages.h"

#include "ProtocolTestDoubles.h"

#include "CAppException.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using korvo::test::RecordingInterfaceTag;
using korvo::test::RecordingSink;

// The wrappers are free functions that work on one globally set interface. The fixture sets a
// recorder for it and another for the host messages, and TearDown removes both while the members
// still exist.
class InterfaceTagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetOutputInfo(&sink);
        SetInterfaceTag(&items);
    }
    void TearDown() override
    {
        SetInterfaceTag(nullptr);
        SetOutputInfo(nullptr);
    }
    RecordingSink sink;
    RecordingInterfaceTag items;
};

// An invented handle that is only passed through. The recorder writes it in decimal, so 0x1234
// appears as 4660 in the table below.
const HTREEITEM kDevice = reinterpret_cast<HTREEITEM>(quintptr(0x1234));

// Pairs a wrapper call with the text that the recorder must hold afterwards. Two tests share the
// table: one runs it with an interface, the other without.
struct WrapperCase
{
    const char* name;
    std::function<void()> call;
    const char* recorded;
};

// The arguments differ within each call so that a wrapper passing them in the wrong order changes
// the recorded text. A null parent item is recorded as 0.
const WrapperCase kWrapperCases[] = {
    {"declare device", [] { InterfaceTagDeclareDevice(kDevice, 3, -1, 1, 7); },
     "DeclareDevice(4660,3,-1,1,7)"},
    {"declare module",
     [] { InterfaceTagDeclareModule(QStringLiteral("Slot 1"), 3, QStringLiteral("GRP_1"), 64, 32); },
     "DeclareModule(Slot 1,3,GRP_1,64,32)"},
    {"end declaration", [] { InterfaceTagEndDeclaration(); }, "EndDeclaration()"},
    {"insert item",
     [] { InterfaceTagInsertItem(QStringLiteral("SLOT1-IN"), nullptr, QStringLiteral("GRP_1")); },
     "InsertItem(SLOT1-IN,0,GRP_1)"},
    {"rename module", [] { InterfaceTagRenameModule(QStringLiteral("ROOT"), 1); }, "RenameModule(ROOT,1)"},
};

TEST_F(InterfaceTagTest, WrappersCallTheNamedOperation)
{
    EXPECT_EQ(GetInterfaceTag(), &items);
    for (const WrapperCase& check : kWrapperCases) {
        // Cleared for each row, so the comparison also fails if a wrapper makes a second call.
        items.calls.clear();
        check.call();
        EXPECT_EQ(items.calls, QStringList{QString::fromUtf8(check.recorded)}) << check.name;
    }
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(InterfaceTagTest, RefusedItemIsReportedAndItsResultPassedBack)
{
    // A result other than 0 counts as a refusal: the wrapper sends a message naming the item with
    // level 1 and still returns the 4 to its caller.
    items.insertResult = 4;
    EXPECT_EQ(InterfaceTagInsertItem(QStringLiteral("SLOT2-OUT"), nullptr, QString()), 4);
    EXPECT_EQ(sink.messages, QStringList{"The item SLOT2-OUT cannot be inserted."});
    EXPECT_EQ(sink.levels, QList<int>{1});
    items.insertResult = 0;
    EXPECT_EQ(InterfaceTagInsertItem(QStringLiteral("SLOT2-IN"), nullptr, QString()), 0);
    // The count is still 1 because the accepted item adds no message to the one from the refusal.
    EXPECT_EQ(sink.messages.size(), 1);
}

TEST_F(InterfaceTagTest, MissingInterfaceRaisesBadPointer)
{
    // Undoes the setting made in SetUp. Each wrapper must then raise before doing anything, and
    // the disconnected recorder must stay empty.
    SetInterfaceTag(nullptr);
    for (const WrapperCase& check : kWrapperCases) {
        try {
            check.call();
            ADD_FAILURE() << check.name << " did not raise";
        } catch (const CAppException& error) {
            EXPECT_EQ(error.GetMessageW(), "Exception >Bad pointer") << check.name;
        }
    }
    EXPECT_TRUE(items.calls.isEmpty());
}

} // namespace
