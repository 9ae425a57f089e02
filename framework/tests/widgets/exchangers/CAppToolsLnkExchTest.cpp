/*
 * Checks the exchangers that carry values between a parameter and a check box, a combo or a dump
 * control. An exchanger gets its control in the constructor and its parameter from SetParam;
 * ParamToCtrl then shows the value, and CtrlToParam brings a change made in the control back to
 * the parameter. Siblings and DumpPage build the surroundings that some exchangers look at:
 * neighbouring numbers in a tree, and a class profile with option lists. Controls and parameters
 * are passed as bare pointers, so the tests declare them before the exchanger that uses them.
 */
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlEditDump.h"
#include "CAppDataRecord.h"
#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamMail.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppToolsLnkDumpExch.h"
#include "CAppToolsLnkExchangers.h"
#include "CAppVariant.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using namespace CAppToolsLnk;
using Dump = CAppCtrlEditDump;

// Reads the texts by index, so comparing the list checks the order and the number of the items as
// well as their wording.
QStringList ComboTexts(const CAppCtrlCombo& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.GetCount(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

// Hands out a heap object that the caller must place: the range test keeps it in a unique_ptr,
// Siblings passes it to SetAt of a group.
CAppParamNumeric* Numeric(quint32 minimum, quint32 maximum, quint32 value)
{
    auto* numeric = new CAppParamNumeric;
    numeric->SetMinValue(CAppVariant(minimum));
    numeric->SetMaxValue(CAppVariant(maximum));
    numeric->SetVariant(CAppVariant(value));
    return numeric;
}

TEST(KelExchangers, NullControlsAndWrongParametersRaise)
{
    EXPECT_THROW(CheckExchEnumSingle(nullptr), CAppException);
    EXPECT_THROW(ComboExchEnumSingle(nullptr), CAppException);
    EXPECT_THROW(ComboExchNumeric(nullptr), CAppException);
    EXPECT_THROW(DumpExchArray(nullptr), CAppException);
    // From here on the controls are valid, so a throw comes from what SetParam or SetResources is
    // given.
    CAppCtrlCheck check;
    CAppCtrlCombo combo;
    Dump dump(0);
    CAppParamNumeric numeric;
    CAppParamEnumSingle choice;
    EXPECT_THROW(CheckExchEnumSingle(&check).SetParam(&numeric), CAppException);
    EXPECT_THROW(ComboExchEnumSingle(&combo).SetParam(&numeric), CAppException);
    EXPECT_THROW(ComboExchNumeric(&combo).SetParam(&choice), CAppException);
    EXPECT_THROW(DumpExchArray(&dump).SetParam(&numeric), CAppException);
    // DumpExchArray takes this kind of parameter, yet DumpExchMail refuses it: the accepted kind
    // depends on the exchanger, not on the dump control they share.
    CAppParamArray array;
    EXPECT_THROW(DumpExchMail(&dump).SetParam(&array), CAppException);
    EXPECT_THROW(DumpExchStruct(&dump).SetParam(nullptr), CAppException);
    EXPECT_THROW(DumpExchArray(&dump).SetResources(nullptr), CAppException);
}

TEST(KelExchangers, CheckBoxShowsTheChoiceValue)
{
    CAppParamEnumSingle choice;
    choice.AddEntry(0, QStringLiteral("Off"));
    choice.AddEntry(1, QStringLiteral("On"));
    choice.SetVariant(CAppVariant(quint32(1)));
    CAppCtrlCheck check;
    CheckExchEnumSingle exchanger(&check);
    exchanger.SetParam(&choice);
    EXPECT_EQ(exchanger.ParamToCtrl(), 1);
    EXPECT_EQ(check.GetValue(), 1u);
    // The click is imitated on the control; it is CtrlToParam that carries the 0 into the choice.
    check.SetValue(0);
    EXPECT_EQ(exchanger.CtrlToParam(), 1);
    EXPECT_EQ(choice.GetVariant().ToULong(), 0u);
}

TEST(KelExchangers, ComboOfAChoiceSelectsItsEntryAndStoresItsValue)
{
    CAppParamEnumSingle choice;
    choice.AddEntry(10, QStringLiteral("Ten"));
    choice.AddEntry(20, QStringLiteral("Twenty"));
    choice.AddEntry(30, QStringLiteral("Thirty"));
    choice.SetVariant(CAppVariant(quint32(20)));
    CAppCtrlCombo combo;
    ComboExchEnumSingle exchanger(&combo);
    exchanger.SetParam(&choice);
    exchanger.ParamToCtrl();
    EXPECT_EQ(ComboTexts(combo), QStringList({"Ten", "Twenty", "Thirty"}));
    // The value 20 belongs to the second entry, hence index 1. The number kept with an item is its
    // index, 2 for "Thirty", and not the entry's value; CtrlToParam turns the selected index 2
    // back into 30.
    EXPECT_EQ(combo.GetCurrentItem(), 1);
    EXPECT_EQ(combo.GetValue(2), 2u);
    combo.SetCurrentItem(2);
    exchanger.CtrlToParam();
    EXPECT_EQ(choice.GetVariant().ToULong(), 30u);
}

TEST(KelExchangers, NumberRangeOffersEveryNumberBelowTheMaximum)
{
    struct Case
    {
        const char* name;
        quint32 minimum, maximum, value;
        QStringList texts;
        int selected;
    };
    // The maximum itself is not offered: 0 to 4 gives "000" to "003". The selection is the value
    // less the minimum, so 4 in the range from 2 selects index 2. A reversed range and one of more
    // than 65536 numbers leave the combo empty with no selection (-1), and ParamToCtrl still
    // returns 1.
    const Case cases[] = {
        {"from 0", 0, 4, 2, {"000", "001", "002", "003"}, 2},
        {"from 2: the number, not the index", 2, 6, 4, {"002", "003", "004", "005"}, 2},
        {"reversed range", 9, 3, 4, {}, -1},
        {"over 65536 numbers", 0, 0xFFFFFFFFu, 4, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CAppParamNumeric> numeric(Numeric(c.minimum, c.maximum, c.value));
        CAppCtrlCombo combo;
        ComboExchNumeric exchanger(&combo);
        exchanger.SetParam(numeric.get());
        EXPECT_EQ(exchanger.ParamToCtrl(), 1);
        EXPECT_EQ(ComboTexts(combo), c.texts);
        EXPECT_EQ(combo.GetCurrentItem(), c.selected);
        // Nothing was chosen yet, so the value must survive the round trip. This matters for the
        // two empty combos too: with selection -1 the stored 4 must stay.
        exchanger.CtrlToParam();
        EXPECT_EQ(numeric->GetVariant().ToULong(), c.value) << "the shown value goes back unchanged";
        if (combo.GetCount() > 0) {
            // The last item stands for the maximum less one: in the range 2 to 6 it is index 3,
            // "005", and 5 is stored. An empty combo has no last item, hence the condition around
            // it.
            combo.SetCurrentItem(static_cast<unsigned>(combo.GetCount() - 1));
            exchanger.CtrlToParam();
            EXPECT_EQ(numeric->GetVariant().ToULong(), c.maximum - 1);
        }
    }
}

// Sibling groups under one parent, each with an "ID" number.
struct Siblings
{
    // The nodes are named NODE_0, NODE_1 and so on in the order of the values. Each number has the
    // range 1 to 5, whatever its value, so a value such as 9 can lie outside it.
    explicit Siblings(std::initializer_list<quint32> values)
    {
        int i = 0;
        for (quint32 value : values) {
            auto* group = new CAppParamGroup;
            root.SetAt(QStringLiteral("NODE_%1").arg(i++), group);
            group->SetAt(QStringLiteral("ID"), Numeric(1, 5, value));
        }
    }
    // The backslash separates the levels of the path: "NODE_0\ID" is the number inside the first
    // group. The result points into the tree under root, so it is used only while this object
    // lives.
    CAppParam* Id(int index)
    {
        CAppParam* found = nullptr;
        root.GetAt<CAppParam>(QStringLiteral("NODE_%1\\ID").arg(index), found);
        return found;
    }
    CAppParamGroup root;
};

TEST(KelExchangers, UniqueNumberOffersWhatNoSiblingUses)
{
    // The number being edited is the 3 of NODE_0; its siblings hold 1, 4 and 9.
    Siblings tree({3, 1, 4, 9});
    CAppCtrlCombo combo;
    ComboExchUniqueNum exchanger(&combo);
    exchanger.SetParam(tree.Id(0));
    QByteArray used;
    EXPECT_EQ(exchanger.GetValues(used), 1);
    // There is one byte for each number from 1 to 5, the first for 1. The bytes at 1, 3 and 4 are
    // set, so the edited number's own 3 is marked here as well.
    EXPECT_EQ(used, QByteArray::fromHex("0100010100")) << "the value 9 above the range marks nothing";
    EXPECT_EQ(exchanger.ParamToCtrl(), 1);
    // The parameter's own 3 is offered although it is marked as used, otherwise the present value
    // could not be shown; 1 and 4 are left out. Unlike the plain number range, the maximum 5 is
    // offered.
    EXPECT_EQ(ComboTexts(combo), QStringList({"002", "003", "005"}));
    EXPECT_EQ(combo.GetCurrentItem(), 1);
    combo.SetCurrentItem(2);
    exchanger.CtrlToParam();
    quint32 stored = 0;
    tree.Id(0)->GetValueAsDword(stored);
    EXPECT_EQ(stored, 5u);

    // A number without a parent has no siblings to compare with. The combo still holds the three
    // items from above, so the count of 0 shows that they were removed when the exchanger gave up.
    CAppParamNumeric orphan;
    ComboExchUniqueNum lonely(&combo);
    lonely.SetParam(&orphan);
    EXPECT_EQ(lonely.ParamToCtrl(), 0);
    EXPECT_EQ(combo.GetCount(), 0);
}

// A byte array whose class profile holds the option lists given.
struct DumpPage
{
    DumpPage()
    {
        resources.SetKey(QStringLiteral("RESOURCES"));
        array.SetData(QByteArray::fromHex("41424344"));
    }
    // Several calls fill the same profile: the first one creates it and the later ones add their
    // list under another key.
    void List(const QString& key, const QStringList& texts)
    {
        if (!profile)
            profile = resources.CreateProfile(QStringLiteral("CAppParamArray"));
        auto* list = new CAppParamListKey;
        for (const QString& text : texts)
            list->InsertAfter(text, CAppStringPosition());
        profile->SetAt(key, list);
    }
    // Creates the profile and puts no list in it. That differs from having no profile: the option
    // words are then the defaults of the keys instead of 0.
    void NoLists()
    {
        if (!profile)
            profile = resources.CreateProfile(QStringLiteral("CAppParamArray"));
    }
    // The exchanger works on this object's resources, array and dump, so it must not be used after
    // the page is gone. The resources are given before the parameter.
    std::unique_ptr<DumpExchArray> Bind()
    {
        auto exchanger = std::make_unique<DumpExchArray>(&dump);
        exchanger->SetResources(&resources);
        exchanger->SetParam(&array);
        return exchanger;
    }
    bool Shown(unsigned id) const { return dump.FindMenuItem(id) != nullptr; }

    CAppResources resources;
    // Null until List or NoLists is called; a page that calls neither tests the case without a
    // class profile.
    CAppParamGroup* profile = nullptr;
    CAppParamArray array;
    Dump dump{0};
};

TEST(KelExchangers, OptionWordsComeFromTheProfileListsInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(DumpPage&)> lists;
        quint32 allowed, defaults;
        wchar_t filler;
    };
    // A list changes only part of the words. With formats, the first digit of the defaults goes
    // from 1 (decimal) to 2 (hexadecimal), because "0x%04X" comes first; the cases without a
    // format list keep the 1.
    const Case cases[] = {
        {"no class profile", [](DumpPage&) {}, 0, 0, L' '},
        {"a profile without lists: every key's defaults", [](DumpPage& p) { p.NoLists(); }, 0xF0FBFE00u,
         0x10A08400u, L' '},
        {"formats by their conversion",
         [](DumpPage& p) {
             p.List(QStringLiteral("SYS_FORMAT_VALUE"), {"0x%04X", "%b", "%u", "%5.2f", "%o", "plain"});
         },
         0xF8FBFE00u, 0x20A08400u, L' '},
        {"cell sizes, orders and columns",
         [](DumpPage& p) {
             p.List(QStringLiteral("SYS_OPTION_BITS"), {"16", "x", "12", "32"});
             p.List(QStringLiteral("SYS_OPTION_IM"), {"Motorola"});
             p.List(QStringLiteral("SYS_OPTION_NBCOL"), {"4", "3", "16"});
         },
         0xF05BCA00u, 0x10508800u, L' '},
        {"panes, filler and hidden groups",
         [](DumpPage& p) {
             p.List(QStringLiteral("SYS_OPTION_VIEW"), {"Ascii", "Data", "Frame"});
             // The filler is one character: the two-letter "ab" is passed over and "_" is taken.
             p.List(QStringLiteral("SYS_OPTION_SPACE"), {"ab", "_"});
             p.List(QStringLiteral("SYS_OPTION_MENU_HIDE"), {"Clipboard", "Format"});
         },
         0xF0F8FFC0u, 0x10A04540u, L'_'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DumpPage page;
        c.lists(page);
        auto exchanger = page.Bind();
        // Both words start at 1, so the expected 0 of the case without a profile proves that they
        // were written.
        quint32 allowed = 1, defaults = 1;
        wchar_t filler = L' ';
        EXPECT_EQ(exchanger->GetMenuOptions(allowed, defaults, filler), 1);
        EXPECT_EQ(allowed, c.allowed) << std::hex << allowed;
        EXPECT_EQ(defaults, c.defaults) << std::hex << defaults;
        EXPECT_EQ(filler, c.filler);
    }
}

// The array has no stored options yet, so the profile decides. Of the listed panes both are
// offered in the menu, but only the first, "Ascii", is shown at the start; "Address" is not listed
// and gets no menu item.
TEST(KelExchangers, FirstDisplayShowsTheDefaultsAndOffersWhatIsAllowed)
{
    DumpPage page;
    page.List(QStringLiteral("SYS_OPTION_VIEW"), {"Ascii", "Data"});
    page.List(QStringLiteral("SYS_OPTION_SPACE"), {"_"});
    auto exchanger = page.Bind();
    EXPECT_EQ(exchanger->ParamToCtrl(), 1);
    EXPECT_EQ(page.dump.GetDataLength(), 4);
    // Each variable starts at the opposite of what is expected, so a value that was not written
    // fails the test.
    int address = 1, data = 1, ascii = 0, longAddress = 1;
    page.dump.GetOptions(address, data, ascii, longAddress);
    EXPECT_EQ(QList<int>({address, data, ascii, longAddress}), QList<int>({0, 0, 1, 0}));
    EXPECT_TRUE(page.Shown(Dump::ID_ASCII));
    EXPECT_TRUE(page.Shown(Dump::ID_DATA));
    EXPECT_FALSE(page.Shown(Dump::ID_ADDRESS));
    EXPECT_FALSE(page.Shown(Dump::ID_SIGNED)) << "no profile entry allows the sign items";
    EXPECT_EQ(page.dump.GetSpaceChar(), '_');
    EXPECT_EQ(page.dump.GetBase(), Dump::BASE_DECIMAL);
    EXPECT_EQ(page.array.GetDumpOptions(), 0x10A04500u) << "the defaults are stored";

    // The user's choices go back with the bytes.
    page.dump.SetBase(Dump::BASE_HEXA);
    page.dump.SetBPR(16);
    page.dump.ShowData(1);
    QByteArray edited = QByteArray::fromHex("0102");
    page.dump.SetData(edited);
    EXPECT_EQ(exchanger->CtrlToParam(), 1);
    QByteArray stored;
    page.array.GetData(stored);
    EXPECT_EQ(stored, edited);
    // Compared with the defaults 0x10A04500, the first digit goes from 1 to 2 for the hexadecimal
    // base, and 0x8000 for the data pane joins 0x4000 for the text pane.
    EXPECT_EQ(page.array.GetDumpOptions(), 0x2080C200u);
}

TEST(KelExchangers, WithoutAProfileStoredOptionsStillApply)
{
    DumpPage stored;
    // These options are in the array before the first display. The word has 0x8000 for the data
    // pane but not 0x4000, so the text pane stays hidden.
    stored.array.SetDumpOptions(0x80400000u | 0x2000u | 0x20000u | 0x8000u);
    // The exchanger lives only for this statement; the checks below read the control, which keeps
    // what it was given.
    stored.Bind()->ParamToCtrl();
    EXPECT_EQ(stored.dump.GetBase(), Dump::BASE_BINARY);
    EXPECT_EQ(stored.dump.GetTypeAffichage(), 1);
    EXPECT_EQ(stored.dump.GetBPR(), 1);
    EXPECT_EQ(stored.dump.IsShownAscii(), 0);
    // Without a profile the allowed word is 0, so no option item is offered even though the stored
    // options apply. The Copy item is not an option and remains.
    for (unsigned id :
         {Dump::ID_BINARY, Dump::ID_HEXA, Dump::ID_8BITS, Dump::ID_ADDRESS, Dump::ID_COLUMNS_16})
        EXPECT_FALSE(stored.Shown(id)) << id;
    EXPECT_TRUE(stored.Shown(Dump::ID_EDIT_COPY));

    // With neither a profile nor stored options the word is 0, and the control shows hexadecimal,
    // 8 in a row and no optional pane.
    DumpPage none;
    none.Bind()->ParamToCtrl();
    EXPECT_EQ(none.array.GetDumpOptions(), 0u);
    EXPECT_EQ(none.dump.GetBase(), Dump::BASE_HEXA);
    EXPECT_EQ(none.dump.GetBPR(), 8);
    int address = 1, data = 1, ascii = 1, longAddress = 1;
    none.dump.GetOptions(address, data, ascii, longAddress);
    EXPECT_EQ(QList<int>({address, data, ascii, longAddress}), QList<int>({0, 0, 0, 0}));
}

TEST(KelExchangers, HiddenMenuGroupsStayHiddenAtEveryActivation)
{
    DumpPage page;
    page.List(QStringLiteral("SYS_OPTION_MENU_HIDE"), {"Format", "Clipboard"});
    auto exchanger = page.Bind();
    exchanger->ParamToCtrl();
    // The second display must neither bring the hidden groups back nor add the remaining items
    // twice.
    exchanger->ParamToCtrl();
    QStringList ids;
    // Separators are listed as "-", so the expected four ids also show that none is left over from
    // the hidden groups.
    for (QAction* action : page.dump.GetMenu()->actions())
        ids.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(ids, QStringList({"32790", "32791", "32792", "32793"}));
}

TEST(KelExchangers, MailboxShowsItsDataAreaOnly)
{
    CAppParamMail mail;
    QByteArray bytes(CAppParamMail::kByteLength, '\0');
    // The offset comes from the mailbox's own header table, so the two marked bytes are the first
    // of the data area; everything else is zero.
    const int dataOffset = CAppParamMail::m_Header[20].offset;
    bytes[dataOffset] = 0x5A;
    bytes[dataOffset + 1] = 0x5B;
    mail.SetData(bytes);
    Dump dump(0);
    CAppResources resources;
    DumpExchMail exchanger(&dump);
    exchanger.SetResources(&resources);
    exchanger.SetParam(&mail);
    EXPECT_EQ(exchanger.ParamToCtrl(), 1);
    EXPECT_EQ(dump.GetMaxLength(), 1536);
    QByteArray shown;
    dump.GetData(shown);
    EXPECT_EQ(shown.left(2), QByteArray::fromHex("5A5B"));
    // The exchange goes one way: three bytes put into the control must not reach the mailbox.
    QByteArray other(3, '\x11');
    dump.SetData(other);
    exchanger.CtrlToParam();
    QByteArray kept;
    mail.GetData(kept);
    EXPECT_EQ(kept, bytes) << "the bytes are not written back";
}

// A parameter that reads one byte and refuses 0xFF.
class RefusingParam : public CAppParam
{
public:
    // One method serves both directions: when storing, the record takes the byte from value; when
    // loading, it puts the new one there.
    void DataSerialize(CAppDataRecord* record) override
    {
        CAppVariant value(static_cast<quint8>(byte));
        record->Do(value, 8, 0);
        if (record->IsModeLoad()) {
            // The refusal comes before the assignment, so a refused value leaves the old byte in
            // place.
            if (value.ToULong() == 0xFF)
                KEL_THROW(57830u);
            byte = static_cast<quint8>(value.ToULong());
        }
    }
    quint8 byte = 0x12;
};

TEST(KelExchangers, StructureIsEditedAsAFixedBlock)
{
    RefusingParam param;
    Dump dump(0);
    DumpExchStruct exchanger(&dump);
    exchanger.SetParam(&param);
    EXPECT_EQ(exchanger.ParamToCtrl(), 1);
    // The structure is one byte long, and equal limits keep the user from adding or removing
    // bytes.
    EXPECT_EQ(dump.GetMinLength(), 1);
    EXPECT_EQ(dump.GetMaxLength(), 1);
    QByteArray shown;
    dump.GetData(shown);
    EXPECT_EQ(shown, QByteArray::fromHex("12"));
    QByteArray next = QByteArray::fromHex("34");
    dump.SetData(next);
    EXPECT_EQ(exchanger.CtrlToParam(), 1);
    EXPECT_EQ(param.byte, 0x34);
    QByteArray refused = QByteArray::fromHex("FF");
    dump.SetData(refused);
    // The parameter's exception does not leave the exchanger: it becomes the result 0, and the
    // byte keeps the 0x34 of the last accepted edit.
    EXPECT_EQ(exchanger.CtrlToParam(), 0) << "the page stays";
    EXPECT_EQ(param.byte, 0x34);
}

} // namespace
