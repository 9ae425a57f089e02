// The slot names of a chassis device, built from the chassis's EDS analysed
// again from the library (a rule parameter, the online size or the count
// the EDS defines), bounded and refused as the library's files must be, and
// the slot texts read from them.

#include "UserDeviceScene.h"

#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace usereds::test;

// Each test starts from one device with a chassis group and has BuildDisplaySlotEnum analyse a
// chassis file of the library. Three results are compared: the DISPLAY_SLOT list kept on the
// device, the slot texts handed back and the slot count. The list is what later calls read, so
// GetDisplaySlotText, GetModuleSlotText and GetAdapterSlotText have names to give only after it is
// built. The last test needs no names and reads the slots and connection types of the module
// groups directly.
const std::filesystem::path kFixtures =
    korvo::test::sourceDir() / "protocol/src/config/device/tests/data/chassis";

// A device without the list gives no texts, just as an empty list does, so a comparison with {}
// does not tell the two apart.
QStringList NamesOf(CAppParamGroup* device)
{
    QStringList texts;
    if (CAppParamEnumSingle* names = ParamAt<CAppParamEnumSingle>(device, QStringLiteral("DISPLAY_SLOT")))
        names->GetData(texts);
    return texts;
}

// The width of 2 is a minimum filled with zeros: Numbered(4) gives 00, 01, 02, 03, while slot 100
// and above keep their three digits.
QStringList Numbered(int count)
{
    QStringList texts;
    for (int slot = 0; slot < count; ++slot)
        texts.append(QStringLiteral("%1").arg(slot, 2, 10, QChar(u'0')));
    return texts;
}

class SlotNames : public ::testing::Test
{
protected:
    SlotNames()
    {
        for (const char* name :
             {"four-slots.eds", "enum-rule.eds", "number-rule.eds", "huge.eds", "no-count.eds"})
            scene.WriteLibraryFile(QString::fromLatin1(name), korvo::test::readFileText(kFixtures / name));
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), QStringLiteral("adapter.eds"));
        chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_0"));
    }

    // A slot name list the device had before.
    void KeepFormerNames()
    {
        // The list left by the case before has to go first, so that each case starts from the
        // single entry "kept" and no earlier result can pass for a new one.
        if (ParamAt<CAppParam>(device, QStringLiteral("DISPLAY_SLOT")))
            device->RemoveParam(QStringLiteral("DISPLAY_SLOT"));
        auto names = std::make_unique<CAppParamEnumSingle>();
        names->AddEntry(0, QStringLiteral("kept"));
        // A fatal assertion leaves only this method; the test that called it goes on.
        ASSERT_NE(AdoptChild(device, QStringLiteral("DISPLAY_SLOT"), std::move(names)), nullptr);
    }

    // The scene owns the tree; the two pointers below only point into it.
    DeviceScene scene;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* chassis = nullptr;
};

TEST_F(SlotNames, FromTheRuleTheOnlineSizeOrTheDefinedCount)
{
    struct Case
    {
        const char* file;
        int onlineSize; // -1: none
        QStringList names;
        // Held apart from the names because the two can differ: number-rule.eds gives three names,
        // 1 to 3, and a count of 4.
        int count;
    };
    const Case cases[] = {
        {"four-slots.eds", -1, Numbered(4), 4},
        {"four-slots.eds", 2, Numbered(2), 2},
        {"four-slots.eds", 0, {}, 0},
        // The rule wins over the count the EDS defines.
        {"enum-rule.eds", -1, {"Left", "Right"}, 2},
        {"enum-rule.eds", 3, {"Left", "Right"}, 2},
        // Values 1 to 3 of the numbered rule; the count ends as its maximum.
        {"number-rule.eds", -1, {"1", "2", "3"}, 4},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(std::string(check.file) + " " + std::to_string(check.onlineSize));
        // The cases share one chassis, so the size set by the case before would otherwise still
        // decide this one.
        chassis->RemoveParam(QStringLiteral("ONLINE_CHASSIS_SIZE"));
        // An online size of 0 is a real size and is written: it gives no slots, whereas without
        // the parameter four-slots.eds gives its defined 4.
        if (check.onlineSize >= 0)
            AddNumber(chassis, QStringLiteral("ONLINE_CHASSIS_SIZE"), quint32(check.onlineSize));
        KeepFormerNames();
        QStringList texts{QStringLiteral("stale")};
        int count = -1;
        BuildDisplaySlotEnum(QString::fromLatin1(check.file), device, texts, count);
        EXPECT_EQ(NamesOf(device), check.names);
        EXPECT_EQ(count, check.count);
        // Only as many texts as there are expected names are compared; entries after them are not
        // looked at.
        EXPECT_EQ(texts.mid(0, check.names.size()), check.names);
        EXPECT_TRUE(scene.host.MessagesAt(0).isEmpty()) << scene.host.MessagesAt(0).join('|').toStdString();
    }
}

// A slot is one byte of a port segment: a chassis that claims more is cut
// to 256 slots, and the user is told.
TEST_F(SlotNames, AHugeCountIsCutTo256Slots)
{
    QStringList texts;
    int count = 0;
    BuildDisplaySlotEnum(QStringLiteral("huge.eds"), device, texts, count);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(texts, Numbered(256));
    // The device's list is cut together with the texts handed back, so both end at the same slot.
    EXPECT_EQ(NamesOf(device), Numbered(256));
    // Numbering starts at 0, so 256 slots end at 255, the highest number one byte holds.
    EXPECT_EQ(NamesOf(device).last(), QStringLiteral("255"));
    // The cut is reported at level 1 with the count the file claims; a refused file name is
    // reported at level 0.
    EXPECT_EQ(
        scene.host.MessagesAt(1),
        QStringList{QStringLiteral("The chassis huge.eds gives 100000 slots; only the first 256 are used.")});
}

// Nothing known of the slots, or a file that is not the library's own:
// the names the device had stay.
TEST_F(SlotNames, UnchangedWhenNoCountIsKnownOrTheFileIsRefused)
{
    // A readable chassis beside the library folder that a joined path
    // would reach.
    korvo::test::writeFileText((GetEdsLibraryPath() + QStringLiteral("../x.eds")).toStdString(),
                               korvo::test::readFileText(kFixtures / "four-slots.eds"));
    struct Case
    {
        const char* file;
        // Null means that the messages are not checked for this case.
        const char* error;
    };
    // The file behind ../x.eds exists and has four slots, so only the refusal of its name keeps
    // the count at 0. A backslash is refused like a slash, and the empty name leaves two spaces in
    // its message.
    const Case cases[] = {
        {"no-count.eds", nullptr},
        {"missing.eds", nullptr},
        {"../x.eds", "The EDS ../x.eds is not found."},
        {"..", "The EDS .. is not found."},
        {"sub\\x.eds", "The EDS sub\\x.eds is not found."},
        {"", "The EDS  is not found."},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.file);
        KeepFormerNames();
        // The messages are compared as a whole list, so one from the case before would break the
        // comparison.
        scene.host.Clear();
        QStringList texts{QStringLiteral("stale")};
        int count = -1;
        BuildDisplaySlotEnum(QString::fromLatin1(check.file), device, texts, count);
        EXPECT_EQ(NamesOf(device), QStringList{QStringLiteral("kept")});
        // The caller's count and texts are reset even though the device's own list stays as it
        // was.
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(texts.isEmpty());
        if (check.error) {
            EXPECT_EQ(scene.host.MessagesAt(0), QStringList{QString::fromLatin1(check.error)});
        }
    }
}

TEST_F(SlotNames, SlotTextsOfDevicesAndModules)
{
    int count = 0;
    QStringList texts;
    BuildDisplaySlotEnum(QStringLiteral("enum-rule.eds"), device, texts, count);
    // A slot of -1 leaves INDEX_SLOT out, which makes a module without a slot. The place is the
    // group's position within its module, and connecting is the place that has the connections.
    auto addModule = [&](const char* key, const char* file, int slot, quint32 place, quint32 connecting) {
        CAppParamGroup* module = AddGroup(chassis, QString::fromLatin1(key));
        module->SetName(QStringLiteral("Analog In"));
        AddText(module, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(file));
        if (slot >= 0)
            AddNumber(module, QStringLiteral("INDEX_SLOT"), quint32(slot));
        AddNumber(module, QStringLiteral("MULTIPLE_SLOT"), place);
        AddNumber(module, QStringLiteral("CONNECTING_SLOT"), connecting);
        return module;
    };
    CAppParamGroup* first = addModule("GRP_MODULE_1_0", "module.eds", 0, 0, 1);
    CAppParamGroup* second = addModule("GRP_MODULE_2_1", "module.eds", 1, 1, 1);
    CAppParamGroup* loose = addModule("GRP_MODULE_3_2", "module.eds", -1, 0, 0);
    QString text;
    const struct
    {
        int slot;
        const char* text;
    } slotCases[] = {{0, "Left"}, {1, "Right"}, {2, ""}, {-1, ""}};
    // The list has the entries 0 and 1, so 2 and -1 lie outside it and give an empty text, not the
    // one of the previous round.
    for (const auto& check : slotCases) {
        GetDisplaySlotText(text, device, check.slot);
        EXPECT_EQ(text, QString::fromLatin1(check.text)) << check.slot;
    }
    GetModuleSlotText(text, second);
    EXPECT_EQ(text, QStringLiteral("Right"));
    // The text still holds "Right" here; a module without a slot must empty it.
    GetModuleSlotText(text, loose);
    EXPECT_EQ(text, QString());
    // Place 0 differs from the connecting place 1, so this slot is only taken by the module; the
    // second group is at place 1 and shows the module's name.
    GetSlotOccupantText(first, text);
    EXPECT_EQ(text, QStringLiteral("Slot taken by the module Analog In"));
    GetSlotOccupantText(second, text);
    EXPECT_EQ(text, QStringLiteral("Analog In"));

    // The adapter's slot: the first module of the device's own EDS.
    GetAdapterSlotText(text, device);
    // The three modules so far come from module.eds, so none stands for the adapter; the next one
    // names the device's file and is in slot 1, "Right".
    EXPECT_EQ(text, QString());
    addModule("GRP_MODULE_4_3", "adapter.eds", 1, 0, 0);
    GetAdapterSlotText(text, device);
    EXPECT_EQ(text, QStringLiteral("Right"));

    // Without the list even slot 0, which had a name before, has no text.
    device->RemoveParam(QStringLiteral("DISPLAY_SLOT"));
    GetDisplaySlotText(text, device, 0);
    EXPECT_EQ(text, QString());
}

TEST_F(SlotNames, LastRackOptimizedModuleSlot)
{
    EXPECT_EQ(GetLastRackOptModuleSlot(device), 0);
    const struct
    {
        int slot;
        // 0 leaves the display groups out, giving a module without a connection type.
        quint32 type;
    } modules[] = {{2, 63}, {7, 4}, {5, 63}, {9, 0}};
    int index = 0;
    for (const auto& entry : modules) {
        // One arg call fills both places, so the third module becomes GRP_MODULE_2_2.
        CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE_%1_%1").arg(index++));
        AddNumber(module, QStringLiteral("INDEX_SLOT"), quint32(entry.slot));
        if (entry.type) {
            CAppParamGroup* display = AddGroup(AddGroup(module, QStringLiteral("DISPLAYGRP_CONN")),
                                               QStringLiteral("DISPLAY_CONN_0"));
            AddNumber(display, QStringLiteral("CONNTYPE"), entry.type);
        }
    }
    // Slots 2 and 5 have type 63 and the answer is 5. Slot 7 with type 4 and slot 9 without a type
    // do not count, although both are higher.
    EXPECT_EQ(GetLastRackOptModuleSlot(device), 5);
    device->RemoveParam(QStringLiteral("GRP_CHASSISMODULE_0"));
    // A missing chassis gives the same 0 as a chassis without modules.
    EXPECT_EQ(GetLastRackOptModuleSlot(device), 0);
}

} // namespace
