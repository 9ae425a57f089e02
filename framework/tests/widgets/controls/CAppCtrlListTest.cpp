// The parameter list through a real link: rows from a group, the current
// row, the cell editors by class, their checks and stores, the Tab walk,
// the list exchanger, the property walks, and the trees filled from groups
// (hierarchy, maximum level, flat mode).

#include "KelWidgetsTestSupport.h"

#include "CAppCtrlCombo.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlList.h"
#include "CAppCtrlMessages.h"
#include "CAppCtrlTree.h"
#include "CAppException.h"
#include "CAppLnkSheet.h"
#include "CAppLnkWnd.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleFilter.h"
#include "CAppSheet.h"
#include "CAppToolsLnkExchangers.h"
#include "KelTestHost.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The link tells its two controls apart by these ids, which also name their placeholders on the
// page.
constexpr unsigned kListId = 500;
constexpr unsigned kTreeId = 501;

// Sorts a flat tree by the TYPE child of each group.
class KelSortByType : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(KelSortByType)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override
    {
        // A null parameter, one without a group, or a group without a TYPE child gives null,
        // meaning no sort value.
        CAppParamGroup* group = param ? param->GetGroup() : nullptr;
        CAppParam* type = nullptr;
        // The index is the sort level. This rule has one level, so index 1 and up return null.
        if (index == 0 && group)
            group->GetAt<CAppParam>(QStringLiteral("TYPE"), type);
        return type;
    }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelSortByType"));
    }
};
// The registered name is "Rule" plus the "Kel Sort" that the flat mode test puts into its profile
// entry.
KEL_IMPLEMENT_DYNCREATE(KelSortByType, CAppRuleFilter)
KEL_IMPLEMENT_REGISTER(KelSortByType, u"Rule Kel Sort")

// The page of every row of the walks.
class KelWalkPage : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(KelWalkPage)

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelWalkPage"));
    }
};
// The same naming applies to links: the walk profile asks for "Kel Walk Page" and this row
// registers it with "Link" in front.
KEL_IMPLEMENT_DYNCREATE(KelWalkPage, CAppLnkSheet)
KEL_IMPLEMENT_REGISTER(KelWalkPage, u"Link Kel Walk Page")

constexpr CAppDynamic::ST_REGISTRATION kRows[] = {KEL_REGISTRATION_ROW(KelSortByType),
                                                  KEL_REGISTRATION_ROW(KelWalkPage)};

// A link that answers its list's reports as the editor pages do, and
// counts the moves out of the list.
class KelListLink : public CAppLnkWnd
{
public:
    int OnUserChange(unsigned controlId) override
    {
        // The tree is handled first because the code below fetches the control as a CAppCtrlList.
        if (controlId == kTreeId) {
            OnTreeProperties(controlId);
            return 1;
        }
        CAppCtrlList* list = nullptr;
        GetCtrl(controlId, list);
        // One report serves two purposes: the list's change type tells a request for properties
        // from an edited value.
        if (list->GetOnChangeType() == OPERATION_PROPERTIES) {
            OnListProperties(controlId);
            return 1;
        }
        // The result goes back to the list, where 0 means that the value was refused.
        return OnListChange(controlId, nullptr);
    }
    // Counting replaces the move itself, so focus stays where it is when Tab leaves the list.
    void NextCtrl() override { ++nexts; }
    void PrevCtrl() override { ++previous; }
    int nexts = 0;
    int previous = 0;
};

// Builds a numeric parameter with the limits that the list checks typed text against.
CAppParamNumeric* numeric(const QString& name, unsigned type, const CAppVariant& minimum,
                          const CAppVariant& maximum, const CAppVariant& value)
{
    auto* param = new CAppParamNumeric(name);
    param->SetType(type);
    param->SetMinValue(minimum);
    param->SetMaxValue(maximum);
    param->SetVariant(value);
    return param;
}

// A device of four editable kinds in a list on a shown page.
class KelList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test classes must be registered before the resources are initialised, and a failed
        // binding stops the set-up here.
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
        // The order of the SetAt calls is the row order that the tests count on: 0 TIMEOUT, 1
        // LABEL, 2 MODE, 3 IP.
        device.SetAt(QStringLiteral("TIMEOUT"),
                     numeric(QStringLiteral("Timeout"), CAppVariant::VT_UI4, CAppVariant(quint32(0)),
                             CAppVariant(quint32(100)), CAppVariant(quint32(5))));
        auto* label = new CAppParamValue(QStringLiteral("Label"));
        label->SetVariant(CAppVariant(QStringLiteral("pump")));
        device.SetAt(QStringLiteral("LABEL"), label);
        auto* mode = new CAppParamEnumSingle(QStringLiteral("Mode"));
        mode->AddEntry(0, QStringLiteral("Off"));
        mode->AddEntry(1, QStringLiteral("On"));
        mode->SetVariant(CAppVariant(quint32(0)));
        device.SetAt(QStringLiteral("MODE"), mode);
        auto* address = new CAppParamAddress(QStringLiteral("Address"));
        address->SetPartNumber(4);
        // Four bytes, one per part: C0 A8 01 0A reads 192.168.1.10.
        address->SetData(QByteArray::fromHex("C0A8010A"));
        device.SetAt(QStringLiteral("IP"), address);

        // Plain labels hold the places of both controls. The tree's label is taken over just in
        // the fixtures and tests that add a tree.
        page = kel::test::MakePage<QLabel>({kListId, kTreeId});
        page->resize(500, 300);
        link.SetResources(&resources);
        link.SetUserParam(&device);
        link._AddView(page.get());
        list = new CAppCtrlList(0);
        link._AddCtrl(kListId, list);
        list->SetLink(&link);
        list->setGeometry(10, 10, 460, 200);
        list->PreSubclassWindow();
        // With null for the column description, the link adds its default columns Name, Value and
        // Unit.
        link.AddColumn(list, nullptr);
        link.SetValue(list, &device, nullptr, QString());
        page->show();
        page->activateWindow();
        // The clicks, keys and focus changes of the tests need an active window, so the set-up
        // waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        link.OnActive();
    }

    // Returns null when the device has no child under the key.
    CAppParam* child(const char* key)
    {
        CAppParam* found = nullptr;
        device.GetAt<CAppParam>(QString::fromUtf8(key), found);
        return found;
    }
    // The cast is unchecked and holds because SetUp stores a CAppParamNumeric under TIMEOUT.
    CAppParamNumeric* timeout() { return static_cast<CAppParamNumeric*>(child("TIMEOUT")); }
    QPoint cellPoint(int row, int column)
    {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        // Six pixels inside the column's left edge, at the row's middle, in viewport coordinates
        // because the clicks are sent to the viewport.
        return QPoint(list->header()->sectionViewportPosition(column) + 6, rect.center().y());
    }
    // The list refilled from the device at every activation.
    void BindListExchanger() { link.AddRule(new CAppToolsLnk::ListExchGroup(list), &device, QString()); }
    // The text typed into the cell's editor and handed to the list.
    int typeInto(int row, const QString& text)
    {
        // No editor is opened: EndCurrentEdit works on the recorded row and column, so setting
        // them is enough to send text through the check and the store.
        list->SetInPlaceRow(row);
        list->SetInPlaceColumn(1);
        return list->EndCurrentEdit(text);
    }

    // Members are destroyed in reverse order, so the link goes before the page, the device and the
    // resources it was given, and the class registration goes last.
    KelTestClassScope classes{kRows};
    kel::test::ScriptedSink sink;
    CAppResources resources;
    CAppParamGroup device{QStringLiteral("Pump")};
    std::unique_ptr<QWidget> page;
    KelListLink link;
    CAppCtrlList* list = nullptr;
};

TEST_F(KelList, RowsShowTheGroupInOrderWithDefaultColumns)
{
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Value"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Unit"));
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("Timeout"));
    EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("pump"));
    EXPECT_EQ(link.GetParam(list, 2), child("MODE"));
    // Row -1, which stands for no row, gives null and does not fail.
    EXPECT_EQ(link.GetParam(list, -1), nullptr);
    EXPECT_EQ(list->GetCurrentItem(), 0) << "the end of the activation makes row 0 current";
    child("LABEL")->ModifyFlags(0, 0x4000);
    // The flag alone changes nothing on screen; the refill reads it and shows ### in place of the
    // value.
    link.SetValue(list, &device, nullptr, QString());
    EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("###"));
}

TEST_F(KelList, OnlyTheCurrentRowOpensAnEditorAndF2OpensColumnOne)
{
    // In-place editing has to be switched on before clicks can open an editor.
    list->SetModeEditInPlace(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(1, 1));
    EXPECT_EQ(list->GetCurrentItem(), 1);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr) << "a first click only selects";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(1, 1));
    ASSERT_NE(list->GetInPlaceEditor(), nullptr);
    EXPECT_NE(dynamic_cast<CAppCtrlEditString*>(list->GetInPlaceEditor()), nullptr);
    // The editor's object name is its control id, 2001 for the text editor.
    EXPECT_EQ(list->GetInPlaceEditor()->objectName(), QStringLiteral("2001"));

    // Taking the focus back closes the editor, and flushing the deferred deletes makes sure that
    // the next check sees a new editor and not the old one.
    list->setFocus();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    list->SetCurrentItem(0);
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NE(list->GetInPlaceEditor(), nullptr);
    EXPECT_NE(dynamic_cast<CAppCtrlEditNumeric*>(list->GetInPlaceEditor()), nullptr);
    list->setFocus();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    struct Case
    {
        int row;
        unsigned id;
        bool address;
    };
    // The choice and address rows are opened directly through EditSubItem, which needs neither a
    // click nor the row to be current.
    for (const Case& c : {Case{2, 2002, false}, Case{3, 2003, true}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(list->EditSubItem(c.row, 1), 1);
        ASSERT_NE(list->GetInPlaceEditor(), nullptr);
        EXPECT_EQ(list->GetInPlaceEditor()->objectName(), QString::number(c.id));
        if (c.address) {
            auto* address = dynamic_cast<CAppMaskAddrCtl*>(list->GetInPlaceEditor());
            ASSERT_NE(address, nullptr);
            // The address parts are counted from 1, and the first byte C0 is 192. The text is
            // trimmed because a part may be padded.
            EXPECT_EQ(address->GetEditControl(1)->text().trimmed(), QStringLiteral("192"));
        }
        list->setFocus();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(list->EditSubItem(0, 0), 0) << "the name column is not edited";
}

TEST_F(KelList, F2WithoutACurrentRowDoesNothing)
{
    CAppParamGroup empty{QStringLiteral("Empty")};
    link.SetValue(list, &empty, nullptr, QString());
    list->RemoveAll();
    ASSERT_EQ(list->GetCount(), 0);
    // There is no row 0 to make current, so the list must stay without a current row.
    list->SetCurrentItem(0);
    // Asking for the value of no row gives 0.
    EXPECT_EQ(list->GetValue(-1), 0u);
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
    // The key is not turned into a move out of the list either.
    EXPECT_EQ(link.nexts + link.previous, 0);
}

TEST_F(KelList, TabWalksTheEditableCellsAndLeavesAtTheEnds)
{
    list->EditSubItem(0, 1);
    list->OnEditInPlaceTab();
    EXPECT_EQ(list->GetInPlaceRow(), 1) << "the unit and name columns are passed over";
    EXPECT_EQ(list->GetInPlaceColumn(), 1);
    // The last editable cell: Tab finds no further one and calls NextCtrl on the link.
    list->EditSubItem(3, 1);
    list->OnEditInPlaceTab();
    EXPECT_EQ(link.nexts, 1);
    list->setFocus();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    list->EditSubItem(0, 1);
    ASSERT_NE(list->GetInPlaceEditor(), nullptr);
    // Shift+Tab from the first editable cell leaves the other way, through PrevCtrl.
    QTest::keyClick(list->GetInPlaceEditor(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(link.previous, 1);
}

TEST_F(KelList, TypedValuesAreCheckedByClassBeforeTheyAreStored)
{
    struct Case
    {
        const char* name;
        int row;
        QString text;
        int result;
        QStringList boxes;
    };
    // With this rule bound, the list is refilled from the device after an edit, so the cells show
    // stored values and not merely typed ones.
    BindListExchanger();
    // The limits in the message are those that SetUp gave TIMEOUT.
    const QString interval = QStringLiteral("The value must be included in the [0,100] interval");
    // The cases run in order on one device. Text that is no number gets the interval message as
    // well. "Maybe" is accepted without a box although it matches no entry, but it stores nothing,
    // so the cell keeps Off.
    const Case cases[] = {
        {"above the maximum", 0, QStringLiteral("101"), 0, {interval}},
        {"no number", 0, QStringLiteral("abc"), 0, {interval}},
        {"the maximum", 0, QStringLiteral("100"), 1, {}},
        {"a text", 1, QStringLiteral("valve"), 1, {}},
        {"a choice of no entry", 2, QStringLiteral("Maybe"), 1, {}},
        {"a choice", 2, QStringLiteral("On"), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.boxes.clear();
        // Taken before the edit, as the expected text when nothing is stored.
        const QString before = list->GetItemText(c.row, 1);
        EXPECT_EQ(typeInto(c.row, c.text), c.result);
        EXPECT_EQ(sink.boxes, c.boxes);
        const QString shown = c.result == 0 || QString(c.name) == "a choice of no entry" ? before : c.text;
        EXPECT_EQ(list->GetItemText(c.row, 1), shown) << "the refill shows what is stored";
    }
    // The refused texts left no trace and the last accepted one, 100, is what the parameter holds.
    EXPECT_EQ(timeout()->GetVariant().ToULong(), 100u);
}

TEST_F(KelList, SixtyFourBitLimitsCompareAsSixtyFourBitNumbers)
{
    struct Case
    {
        const char* name;
        unsigned type;
        CAppVariant minimum, maximum;
        QString text;
        int result;
    };
    // The unsigned limit is 2^63, which would be negative as a signed number, and the refused
    // value is one above it, a difference that a double cannot hold. Compared as unsigned, -6
    // would be a huge number above the minimum, so the signed rows need a signed comparison.
    const Case cases[] = {
        {"unsigned at the maximum", CAppVariant::VT_UI8, CAppVariant(quint64(0)),
         CAppVariant(quint64(0x8000000000000000ull)), QStringLiteral("9223372036854775808"), 1},
        {"unsigned past the maximum", CAppVariant::VT_UI8, CAppVariant(quint64(0)),
         CAppVariant(quint64(0x8000000000000000ull)), QStringLiteral("9223372036854775809"), 0},
        {"signed below the minimum", CAppVariant::VT_I8, CAppVariant(qint64(-5)), CAppVariant(qint64(5)),
         QStringLiteral("-6"), 0},
        {"signed within", CAppVariant::VT_I8, CAppVariant(qint64(-5)), CAppVariant(qint64(5)),
         QStringLiteral("-5"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppParamGroup wide{QStringLiteral("Wide")};
        auto* counter =
            numeric(QStringLiteral("Counter"), c.type, c.minimum, c.maximum, CAppVariant(qint32(0)));
        // Replaces the 32-bit zero with a 1 of the full 64-bit type, the value a refused edit must
        // leave behind.
        counter->SetVariant(c.type == CAppVariant::VT_UI8 ? CAppVariant(quint64(1)) : CAppVariant(qint64(1)));
        wide.SetAt(QStringLiteral("COUNTER"), counter);
        link.SetValue(list, &wide, nullptr, QString());
        sink.boxes.clear();
        EXPECT_EQ(typeInto(0, c.text), c.result);
        EXPECT_EQ(sink.boxes.size(), c.result ? 0 : 1);
        const QString stored = counter->GetVariant().ToString();
        EXPECT_EQ(stored, c.result ? c.text : QStringLiteral("1"));
        // The group dies with this pass of the loop, so the list is first filled from the device
        // again.
        link.SetValue(list, &device, nullptr, QString());
    }
}

TEST_F(KelList, NothingOpensOnAReadOnlyParameterOrLink)
{
    // Flag 0x2 on the parameter closes this row alone.
    child("LABEL")->ModifyFlags(0, 0x2);
    EXPECT_EQ(list->EditSubItem(1, 1), 0);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
    // The link's flag closes the whole list, so TIMEOUT, itself editable, no longer opens.
    link.ModifyFlags(0, CAppLnkWnd::FLAG_READ_ONLY);
    EXPECT_EQ(list->EditSubItem(0, 1), 0);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
}

TEST_F(KelList, AnAddressOfNoOrTooManyPartsOpensNoEditor)
{
    // Zero parts and eleven parts lie outside what the address editor accepts; the other tests use
    // four.
    for (int parts : {0, 11}) {
        SCOPED_TRACE(parts);
        static_cast<CAppParamAddress*>(child("IP"))->SetPartNumber(parts);
        EXPECT_EQ(list->EditSubItem(3, 1), 0);
        EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
        list->SetInPlaceRow(3);
        list->SetInPlaceColumn(1);
        // The two ways in differ: EditSubItem quietly returns 0, whereas a direct call to
        // ShowAddressEdit raises.
        EXPECT_THROW(list->ShowAddressEdit(QByteArray(4, '\0'), parts, L'.', QStringLiteral("%d"), 255),
                     CAppException);
    }
}

TEST_F(KelList, ARefillSelectsTheSameIndexOrTheFirstRow)
{
    list->SetCurrentItem(2);
    link.SetValue(list, &device, nullptr, QString());
    // The current row is put back at the end of the activation, so the check has to wait for it.
    link.OnActive();
    EXPECT_EQ(list->GetCurrentItem(), 2);
    CAppParamGroup shorter{QStringLiteral("Short")};
    shorter.SetAt(QStringLiteral("A"), new CAppParamValue(QStringLiteral("A")));
    shorter.SetAt(QStringLiteral("B"), new CAppParamValue(QStringLiteral("B")));
    // Two rows, 0 and 1: the remembered index 2 no longer exists and the selection falls back to
    // row 0.
    link.SetValue(list, &shorter, nullptr, QString());
    // The two messages frame an activation by hand, and the begin must come before the end.
    kel::widgets::SendCtrlMessage(list, wmCtrlBeginActivate, 0);
    kel::widgets::SendCtrlMessage(list, wmCtrlEndActivate, 0);
    EXPECT_EQ(list->GetCurrentItem(), 0);
    // The shorter group is local, so the list goes back to the device before that group is
    // destroyed.
    link.SetValue(list, &device, nullptr, QString());
}

TEST_F(KelList, ChecksToggleOnlyWhenTheListIsEditable)
{
    list->SetModeCheck(1);
    // The check state is the row's image index, 0 for unchecked and 1 for checked, and the mask
    // asks for the image alone.
    const auto image = [this](int row) {
        CListCtrlStyled::LVITEM item;
        item.mask = CListCtrlStyled::LVIF_IMAGE;
        item.iItem = row;
        list->GetItem(item);
        return item.iImage;
    };
    list->SetImageIndex(0, 0);
    // In the read-only state neither Space nor a click may change the image; the message with 0
    // lifts it again.
    kel::widgets::SendCtrlMessage(list, wmReadOnly, 1);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(0, 1));
    EXPECT_EQ(image(0), 0);
    kel::widgets::SendCtrlMessage(list, wmReadOnly, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(0, 1));
    EXPECT_EQ(image(0), 1);
}

TEST_F(KelList, TheListExchangerFillsTheListThroughItsLink)
{
    // A missing list is refused by the constructor itself, before there is anything to exchange.
    EXPECT_THROW(CAppToolsLnk::ListExchGroup(nullptr), CAppException);
    CAppToolsLnk::ListExchGroup exchanger(list);
    // This exchanger takes groups; a single value such as LABEL raises.
    EXPECT_THROW(exchanger.SetParam(child("LABEL")), CAppException);
    CAppParamGroup other{QStringLiteral("Other")};
    other.SetAt(QStringLiteral("ONE"), new CAppParamValue(QStringLiteral("One")));
    exchanger.SetParam(&other);
    // The exchanger was given just the list and the group, so the filling goes through the link
    // that SetUp set on the list.
    EXPECT_EQ(exchanger.ParamToCtrl(), 1);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("One"));
    EXPECT_EQ(exchanger.CtrlToParam(), 1);
}

// Rows and nodes whose properties open a sheet, with a scripted host.
class KelWalk : public KelList
{
protected:
    void SetUp() override
    {
        KelList::SetUp();
        CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("KEL_ROW"));
        // The profile names the page to open. A row finds this profile through its alias, KEL_ROW,
        // set below.
        profile->SetAt(QStringLiteral("SYS_LINK"), new CAppParamGroup(QStringLiteral("Kel Walk Page")),
                       CAppParamGroup::ADD_AUTO_KEY);
        for (const char* name : {"A", "B", "C"}) {
            auto* row = new CAppParamValue(QString::fromUtf8(name));
            row->SetAlias(QStringLiteral("KEL_ROW"));
            rows.SetAt(QString::fromUtf8(name), row);
        }
        // Plays the user at each sheet: it notes which buttons are enabled, then returns the next
        // scripted answer, or 1 when the script has run out.
        host.script = [this](CAppSheet& sheet) {
            nextEnabled.append(sheet.IsNextEnabled());
            previousEnabled.append(sheet.IsPreviousEnabled());
            // A set of pointers, so its size is the number of different sheets used.
            sheets.insert(&sheet);
            return answers.isEmpty() ? 1 : answers.takeFirst();
        };
    }

    CAppParamGroup rows{QStringLiteral("Rows")};
    KelTestHost host;
    QList<int> answers;
    QList<int> nextEnabled;
    QList<int> previousEnabled;
    QSet<CAppSheet*> sheets;
};

TEST_F(KelWalk, TheListWalkStepsThroughTheRowsUntilTheLastHasNoNext)
{
    link.SetValue(list, &rows, nullptr, QString());
    list->SetCurrentItem(0);
    // As an answer of the sheet, 501 steps to the next row and 500 to the previous one; they have
    // nothing to do with the control ids of the same numbers. The third 501 comes on C, which has
    // no next row, so the walk ends there.
    answers = {501, 501, 501};
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(host.sheetTitles, QStringList({"A", "B", "C"}));
    EXPECT_EQ(nextEnabled, QList<int>({1, 1, 0}));
    EXPECT_EQ(previousEnabled, QList<int>({0, 1, 1}));
    EXPECT_EQ(sheets.size(), 1) << "one sheet for the whole walk";
    // From row 1 the walk goes back to A, where the answer 2 ends it.
    answers = {500, 2};
    list->SetCurrentItem(1);
    // No key is pressed this time, so the change type that Space would bring about is set by hand.
    list->SetOnChangeType(CAppLnkWnd::OPERATION_PROPERTIES);
    link.OnListProperties(kListId);
    EXPECT_EQ(host.sheetTitles.mid(3), QStringList({"B", "A"}));
}

TEST_F(KelWalk, TheTreeWalkFindsItsNodeAgainByKey)
{
    auto* tree = new CAppCtrlTree;
    link._AddCtrl(kTreeId, tree);
    tree->SetLink(&link);
    link.SetValue(tree, &rows, QString());
    // A node's key is the full key of its group, a backslash and its own key.
    QTreeWidgetItem* first = tree->FindNode(rows.GetFullKey() + QStringLiteral("\\A"));
    ASSERT_NE(first, nullptr);
    tree->SetCurrentItem(first);
    // Next to B, back to A, then 1 to end. Next stays enabled on B because C follows it, and
    // Previous is off both times on A.
    answers = {501, 500, 1};
    tree->SetOnChangeType(CAppLnkWnd::OPERATION_PROPERTIES);
    link.OnTreeProperties(kTreeId);
    EXPECT_EQ(host.sheetTitles, QStringList({"A", "B", "A"}));
    EXPECT_EQ(nextEnabled, QList<int>({1, 1, 1}));
    EXPECT_EQ(previousEnabled, QList<int>({0, 1, 0}));
}

// Trees of groups: the hierarchy with a maximum level, and flat mode.
class KelTreeFill : public KelList
{
protected:
    void SetUp() override
    {
        KelList::SetUp();
        tree = new CAppCtrlTree;
        link._AddCtrl(kTreeId, tree);
        tree->SetLink(&link);
    }
    // The reference is the key of the sibling that flat mode hangs the group under; an empty one
    // leaves it at the top. A null type leaves out the TYPE child, so there is nothing to sort by.
    static CAppParamGroup* group(CAppParamGroup& parent, const char* key, const char* ref, const char* type)
    {
        auto* added = new CAppParamGroup(QString::fromUtf8(key), QString::fromUtf8(ref));
        if (type) {
            auto* value = new CAppParamValue(QStringLiteral("Type"));
            value->SetVariant(CAppVariant(QString::fromUtf8(type)));
            added->SetAt(QStringLiteral("TYPE"), value);
        }
        parent.SetAt(QString::fromUtf8(key), added);
        return added;
    }
    CAppCtrlTree* tree = nullptr;
};

TEST_F(KelTreeFill, AMaximumLevelStopsAtChildGroups)
{
    CAppParamGroup root{QStringLiteral("Root")};
    root.SetKey(QStringLiteral("ROOT"));
    CAppParamGroup* sub = group(root, "SUB", "", "x");
    group(*sub, "DEEP", "", "y");
    root.SetAt(QStringLiteral("PLAIN"), new CAppParamValue(QStringLiteral("Plain")));
    struct Case
    {
        quint32 most;
        bool subShown, deepShown;
    };
    // A level of 0 means no limit. With 1 the root and its plain child appear but SUB does not;
    // with 2 SUB comes with its TYPE, and DEEP, one group further down, is cut.
    for (const Case& c : {Case{0, true, true}, Case{1, false, false}, Case{2, true, false}}) {
        SCOPED_TRACE(c.most);
        // The level is set before the fill because the fill applies it.
        tree->SetMaxLevel(c.most);
        link.SetValue(tree, &root, QString());
        EXPECT_NE(tree->FindNode(QStringLiteral("ROOT")), nullptr);
        EXPECT_NE(tree->FindNode(QStringLiteral("ROOT\\PLAIN")), nullptr);
        EXPECT_EQ(tree->FindNode(QStringLiteral("ROOT\\SUB")) != nullptr, c.subShown);
        EXPECT_EQ(tree->FindNode(QStringLiteral("ROOT\\SUB\\TYPE")) != nullptr, c.subShown)
            << "the plain children of a shown group are shown";
        EXPECT_EQ(tree->FindNode(QStringLiteral("ROOT\\SUB\\DEEP")) != nullptr, c.deepShown);
    }
}

TEST_F(KelTreeFill, FlatModeHangsReferencingGroupsUnderSharedFolders)
{
    CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("KEL_FLAT"));
    auto* sortEntry = new CAppParam;
    sortEntry->SetName(QStringLiteral("Kel Sort"));
    // Flat mode reads its sort rules from the profile; entry 0 names the rule that sorts by TYPE.
    profile->SetAt(QStringLiteral("SYS_SORT_0"), sortEntry);
    link.SetProfile(profile);
    CAppParamGroup root{QStringLiteral("Network")};
    root.SetKey(QStringLiteral("NETWORK"));
    group(root, "NET", "", nullptr);
    // DEV1 and DEV2 differ only in the case of their type and must still meet in one folder. DEV3
    // points to a key that does not exist, and LOOP1 and LOOP2 point to each other, so neither
    // leads up to a top node.
    group(root, "DEV1", "NET", "Adapter");
    group(root, "DEV2", "NET", "adapter");
    group(root, "DEV3", "MISSING", "Adapter");
    group(root, "LOOP1", "LOOP2", nullptr);
    group(root, "LOOP2", "LOOP1", nullptr);
    CAppParamGroup flat{QStringLiteral("Flat")};
    // An old entry, put in to show that the fill clears the flat group first.
    flat.SetAt(QStringLiteral("OLD"), new CAppParam);
    link.SetValue(tree, &root, &flat, QString(), QString());

    const QString prefix = root.GetFullKey() + u'\\';
    QTreeWidgetItem* net = tree->FindNode(prefix + QStringLiteral("NET"));
    // A folder's key is the sibling's key, a colon and the sort value in capitals, which is why
    // both spellings of the type lead to it.
    QTreeWidgetItem* folder = tree->FindNode(QStringLiteral("NET:ADAPTER"));
    QTreeWidgetItem* dev1 = tree->FindNode(prefix + QStringLiteral("DEV1"));
    QTreeWidgetItem* dev2 = tree->FindNode(prefix + QStringLiteral("DEV2"));
    ASSERT_NE(net, nullptr);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(dev1, nullptr);
    ASSERT_NE(dev2, nullptr);
    EXPECT_EQ(folder->parent(), net);
    EXPECT_EQ(dev1->parent(), folder) << "equal sort values share one folder";
    EXPECT_EQ(dev2->parent(), folder);
    EXPECT_EQ(tree->FindNode(prefix + QStringLiteral("DEV3")), nullptr) << "a missing sibling shows nothing";
    EXPECT_EQ(tree->FindNode(prefix + QStringLiteral("LOOP1")), nullptr) << "a cycle shows nothing";
    EXPECT_EQ(tree->FindNode(prefix + QStringLiteral("LOOP2")), nullptr);
    // One entry remains: OLD is gone, and the device groups stay in the root and are not copied
    // here.
    ASSERT_EQ(flat.GetCount(), 1u) << "the flat group was emptied and holds the folder";
    CAppParam* folderParam = link.GetParam(tree, folder);
    ASSERT_NE(folderParam, nullptr);
    // The folder shows the spelling of the first group that needed it, and its alias is the name
    // of the parameter sorted by.
    EXPECT_EQ(folderParam->GetName(), QStringLiteral("Adapter"));
    EXPECT_EQ(folderParam->GetAlias(), QStringLiteral("Type"));
    EXPECT_TRUE(dev1->isExpanded() || dev1->childCount() == 0);
    EXPECT_TRUE(folder->isExpanded());

    // A sibling that is not a group raises.
    root.SetAt(QStringLiteral("LEAF"), new CAppParamValue(QStringLiteral("Leaf")));
    CAppParamGroup* bad = group(root, "DEV4", "LEAF", nullptr);
    EXPECT_THROW(link.AddItemFlat(tree, bad, &flat, nullptr, nullptr), CAppException);
}

} // namespace
