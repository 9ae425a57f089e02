// The list pages opened as the properties of a group, through the sheet
// opener and a host that shows each sheet without a modal loop: rows by
// filter, the filter combo box, the four buttons of the multi-column page,
// read-only groups, the validity rule on exit, and the tooltips.

#include "KelWidgetsTestSupport.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlList.h"
#include "CAppLnkParamList.h"
#include "CAppPage.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleMultiColumns.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "CAppWidgetsHost.h"
#include "KelSheetHost.h"
#include "KelTestHost.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Moves, adds and removes rows of the group it is given.
class KelMoveRule : public CAppRuleMultiColumns
{
    KEL_DECLARE_DYNCREATE(KelMoveRule)

public:
    // Two titles are added, so ShowParam must append two values in the same order: the name first,
    // then the formatted value.
    void AddColumns(QStringList& titles) override
    {
        titles << QStringLiteral("Name") << QStringLiteral("Value");
    }
    void ShowParam(CAppParam* row, QStringList& values) override
    {
        values << row->GetName() << row->GetFmtValue();
    }
    // With execute at 0 nothing is changed and the answer is still 1, so a caller can ask whether
    // adding is possible. A null argument, or one that is not a group, adds nothing and also gets
    // 1.
    int AddParam(CAppParam* group, int execute) override
    {
        if (execute && group && group->GetGroup())
            group->GetGroup()->SetAt(QStringLiteral("NEW"), new CAppParamValue(QStringLiteral("New")),
                                     CAppParamGroup::ADD_AUTO_KEY);
        return 1;
    }
    // Works through the row's parent, which finds the entry by its key, so the row must belong to
    // a group when execute is set.
    int RemoveParam(CAppParam* row, int execute) override
    {
        if (execute)
            row->GetParent()->RemoveParam(row->GetKey());
        return 1;
    }
    // Answers 1 for the first row as well. The disabled button the test sees on that row therefore
    // comes from the page's own knowledge of the position, not from this rule.
    int MoveUpParam(CAppParam* row, int execute) override
    {
        if (execute)
            row->GetParent()->MoveUp(row->GetKey());
        return 1;
    }
    // The mirror of MoveUpParam: the last row gets 1 too, and the page itself has to turn the
    // button off there.
    int MoveDownParam(CAppParam* row, int execute) override
    {
        if (execute)
            row->GetParent()->MoveDown(row->GetKey());
        return 1;
    }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelMoveRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelMoveRule, CAppRuleMultiColumns)
KEL_IMPLEMENT_REGISTER(KelMoveRule, u"Rule Kel Move")

class KelRefusingRule : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(KelRefusingRule)

public:
    // Refuses whatever the group holds. A page that asks this rule on OK stays open, so a window
    // that does finish shows that the refusal was not applied.
    int IsValid() override { return 0; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelRefusingRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelRefusingRule, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelRefusingRule, u"Rule Kel Refuse")

constexpr CAppDynamic::ST_REGISTRATION kParamListRows[] = {KEL_REGISTRATION_ROW(KelMoveRule),
                                                           KEL_REGISTRATION_ROW(KelRefusingRule)};

// Makes a bare parameter whose name is all that matters. As the SYS_VALID entry, the name "Kel
// Refuse" selects the rule registered as "Rule Kel Refuse".
CAppParam* named(const QString& name)
{
    auto* entry = new CAppParam;
    entry->SetName(name);
    return entry;
}

// Builds the lists that configure a page. The name tells what the list is for, such as "Filter By
// Key", a label's text or a column rule, and the texts are its entries. An empty list is fine when
// the name alone matters, as with "Kel Move".
CAppParamListKey* keys(const QString& name, const QStringList& texts)
{
    auto* list = new CAppParamListKey(name);
    for (const QString& text : texts)
        list->InsertAfter(text, nullptr);
    return list;
}

// Reads the first column from top to bottom, so comparing the result checks the order of the rows
// as well as which ones are shown.
QStringList rowNames(CAppCtrlList* list)
{
    QStringList names;
    for (int row = 0; row < list->GetCount(); ++row)
        names.append(list->GetItemText(row, 0));
    return names;
}

// A group of four values whose profile shows one list page of the kind.
class KelListPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its rule classes bound.
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
        profile = resources.CreateProfile(QStringLiteral("KEL_LIST_DEVICE"));
        // The alias repeats the profile's name, which is how the device's properties come to use
        // the pages put into that profile.
        device.SetAlias(QStringLiteral("KEL_LIST_DEVICE"));
        // Key, name and value differ on purpose for each entry: key "A" has the name "Value A" and
        // the value "a". Filters pick by key, while the list's first column shows the name.
        for (const char* key : {"A", "B", "C", "D"}) {
            auto* value = new CAppParamValue(QStringLiteral("Value ") + QString::fromUtf8(key));
            value->SetVariant(CAppVariant(QString::fromUtf8(key).toLower()));
            device.SetAt(QString::fromUtf8(key), value);
        }
    }
    // Adds the entry that puts a page of this kind into the sheet, and returns its group so that a
    // test can add the SYS_FILTER_ or SYS_LIST_ entries to it. Call it before Open, which builds
    // the sheet from the profile.
    CAppParamGroup* AddPage(const char* kind)
    {
        auto* link = new CAppParamGroup(QString::fromUtf8(kind));
        profile->SetAt(QStringLiteral("SYS_LINK"), link, CAppParamGroup::ADD_AUTO_KEY);
        return link;
    }
    // Opens the properties; the script sees the page and its list.
    unsigned Open(const std::function<void(CAppSheetDialog&, CAppPage&, CAppCtrlList&)>& script)
    {
        // The lambda keeps a reference to the caller's script, which is valid only until Open
        // returns. Code that calls OnProperties by itself must first assign its own host.script.
        host.script = [&script](CAppSheetDialog& window, CAppSheet& sheet) {
            CAppPage* page = sheet.GetAppPage(0);
            ASSERT_NE(page, nullptr);
            auto* list = page->findChild<CAppCtrlList*>(QString::number(CAppLnkParamList::kListId));
            ASSERT_NE(list, nullptr);
            script(window, *page, *list);
        };
        return resources.OnProperties(&device, nullptr, nullptr, nullptr);
    }
    // Null when the page has no push button with that id.
    QPushButton* Button(CAppPage& page, unsigned id)
    {
        return page.findChild<QPushButton*>(QString::number(id));
    }

    // Must stay the first member. Members are built in this order and destroyed in reverse, so the
    // rule classes are bound before the resources exist and stay bound until they are gone.
    KelTestClassScope classes{kParamListRows};
    kel::test::ScriptedSink sink;
    kel::test::ScriptedSheetHost host;
    CAppResources resources;
    // Set in SetUp and owned by the resources; nothing here deletes it.
    CAppParamGroup* profile = nullptr;
    CAppParamGroup device{QStringLiteral("Device")};
};

// The filter given to the page is the key of one of its entries, and the texts of that entry are
// the keys of the rows to show. An empty filter falls back to SYS_FILTER_0, and without any entry
// all four rows appear.
TEST_F(KelListPages, TheListPageShowsTheRowsOfItsFilter)
{
    struct Case
    {
        const char* name;
        QString filter;
        QStringList rows;
    };
    const Case cases[] = {
        {"no filter entry: every row", QString(), {"Value A", "Value B", "Value C", "Value D"}},
        {"the key formed with 2", QStringLiteral("SYS_FILTER_2"), {"Value B", "Value D"}},
        {"an empty key: SYS_FILTER_0", QStringLiteral(""), {"Value C"}},
    };
    CAppParamGroup* page = AddPage("List");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entries are added when the second case starts and stay for the third, since all
        // cases share one page group. The case without entries must therefore remain first.
        if (QString(c.name).startsWith(QStringLiteral("the key"))) {
            page->SetAt(QStringLiteral("SYS_FILTER_2"), keys(QStringLiteral("Filter By Key"), {"B", "D"}));
            page->SetAt(QStringLiteral("SYS_FILTER_0"), keys(QStringLiteral("Filter By Key"), {"C"}));
        }
        QStringList shown;
        QString titles;
        const QString filter = c.filter;
        Open([&](CAppSheetDialog&, CAppPage& shownPage, CAppCtrlList& list) {
            // The sheet is already showing when the script runs, so the filter is set first and
            // OnSetActive is then called to fill the list again with it.
            static_cast<CAppLnkParamList*>(shownPage.GetLink())->SetFilter(filter);
            shownPage.OnSetActive();
            shown = rowNames(&list);
            titles = list.headerItem()->text(0) + u'|' + list.headerItem()->text(1);
            EXPECT_EQ(list.GetOptionButton() != nullptr, true);
            EXPECT_EQ(
                shownPage.ToolTipText(CAppLnkParamList::kListId),
                QStringLiteral("Simple click to edit in place. Double click to display a box to edit it. "));
            EXPECT_EQ(shownPage.ToolTipText(2000), QStringLiteral("Click on it to open the option menu."));
            // This id is the combo box of the "List Filter" page; a plain list page has no text
            // for it.
            EXPECT_TRUE(shownPage.ToolTipText(13549).isEmpty());
        });
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(titles, QStringLiteral("Name|Value"));
    }
}

// The index of the chosen name selects the entry SYS_FILTER_ plus that index. The page opens on
// index 0 and shows the row of key A; choosing index 2 shows those of C and D.
TEST_F(KelListPages, TheFilterComboChoosesTheRows)
{
    CAppParamGroup* page = AddPage("List Filter");
    // One entry serves two controls: its name becomes the label's text and its three texts fill
    // the combo box.
    page->SetAt(QStringLiteral("SYS_FILTER_NAME"),
                keys(QStringLiteral("Category :"), {"One", "Two", "Three"}));
    page->SetAt(QStringLiteral("SYS_FILTER_0"), keys(QStringLiteral("Filter By Key"), {"A"}));
    page->SetAt(QStringLiteral("SYS_FILTER_1"), keys(QStringLiteral("Filter By Key"), {"B"}));
    page->SetAt(QStringLiteral("SYS_FILTER_2"), keys(QStringLiteral("Filter By Key"), {"C", "D"}));
    Open([](CAppSheetDialog&, CAppPage& shown, CAppCtrlList& list) {
        auto* combo = shown.findChild<CAppCtrlCombo*>(QStringLiteral("13549"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetCurrentItem(), 0);
        EXPECT_EQ(rowNames(&list), QStringList({"Value A"}));
        auto* label = shown.findChild<QLabel*>(QStringLiteral("13550"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Category :"));
        combo->setCurrentIndex(2);
        // Changing the index by code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it itself.
        combo->activated(2);
        EXPECT_EQ(rowNames(&list), QStringList({"Value C", "Value D"}));
        EXPECT_EQ(shown.ToolTipText(13549),
                  QStringLiteral("Allows you to display different categories of parameters."));
    });
}

// Without SYS_FILTER_NAME the combo box is empty and its current index is -1. The key is still
// formed from that index, giving SYS_FILTER_-1, so the page shows the row of key D and not all
// rows.
TEST_F(KelListPages, AFilterPageWithoutNamesUsesTheKeyOfIndexMinusOne)
{
    CAppParamGroup* page = AddPage("List Filter");
    page->SetAt(QStringLiteral("SYS_FILTER_-1"), keys(QStringLiteral("Filter By Key"), {"D"}));
    Open([](CAppSheetDialog&, CAppPage& shown, CAppCtrlList& list) {
        auto* combo = shown.findChild<CAppCtrlCombo*>(QStringLiteral("13549"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 0);
        EXPECT_EQ(combo->GetCurrentItem(), -1);
        EXPECT_EQ(rowNames(&list), QStringList({"Value D"}));
    });
}

TEST_F(KelListPages, MoveButtonsFollowTheCurrentRowAndMoveItsParameter)
{
    CAppParamGroup* page = AddPage("List Multi Columns");
    // The name of the SYS_LIST_0 entry attaches KelMoveRule to the page; its list of texts is not
    // needed and stays empty.
    page->SetAt(QStringLiteral("SYS_LIST_0"), keys(QStringLiteral("Kel Move"), {}));
    Open([this](CAppSheetDialog&, CAppPage& shown, CAppCtrlList& list) {
        QPushButton* up = Button(shown, 13510);
        QPushButton* down = Button(shown, 13511);
        ASSERT_NE(up, nullptr);
        ASSERT_NE(down, nullptr);
        list.SetCurrentItem(0);
        EXPECT_FALSE(up->isEnabled()) << "the first row cannot move up";
        EXPECT_TRUE(down->isEnabled());
        // A click on a disabled button does nothing in Qt, so the order must be unchanged.
        up->click();
        EXPECT_EQ(rowNames(&list), QStringList({"Value A", "Value B", "Value C", "Value D"}));
        // Row 2 holds C. Moving it up swaps it with B, and the selection follows the parameter to
        // row 1; moving it down again restores the order and brings the selection back to row 2.
        list.SetCurrentItem(2);
        up->click();
        EXPECT_EQ(rowNames(&list), QStringList({"Value A", "Value C", "Value B", "Value D"}));
        EXPECT_EQ(list.GetCurrentItem(), 1);
        list.SetCurrentItem(1);
        down->click();
        EXPECT_EQ(rowNames(&list), QStringList({"Value A", "Value B", "Value C", "Value D"}));
        EXPECT_EQ(list.GetCurrentItem(), 2);
        list.SetCurrentItem(3);
        EXPECT_FALSE(down->isEnabled()) << "the last row cannot move down";
        // Button 13506 adds a parameter through the rule, taking the list from four rows to five;
        // 13508 then removes the selected fifth row.
        Button(shown, 13506)->click();
        EXPECT_EQ(list.GetCount(), 5);
        list.SetCurrentItem(4);
        Button(shown, 13508)->click();
        EXPECT_EQ(list.GetCount(), 4);
        EXPECT_EQ(shown.ToolTipText(13510), QStringLiteral("Moves up the selected element."));
        EXPECT_EQ(shown.ToolTipText(13515), QStringLiteral("Parameter's description."));
    });
}

// With no SYS_LIST_0 entry there is no rule to ask. The add button goes off, while the others
// depend on the row alone: row 1 has neighbours on both sides, so both moves are enabled, yet a
// click has nothing to carry it out.
TEST_F(KelListPages, WithoutAColumnRuleAddIsOffAndMovesFollowTheRow)
{
    AddPage("List Multi Columns");
    Open([this](CAppSheetDialog&, CAppPage& shown, CAppCtrlList& list) {
        list.SetCurrentItem(1);
        auto* link = static_cast<CAppLnkParamListMultiColumns*>(shown.GetLink());
        // Works out the button states again for the row just selected, so the checks below do not
        // depend on what the page did on opening.
        link->SetButtonContext();
        EXPECT_FALSE(Button(shown, 13506)->isEnabled());
        EXPECT_TRUE(Button(shown, 13508)->isEnabled());
        EXPECT_TRUE(Button(shown, 13510)->isEnabled());
        EXPECT_TRUE(Button(shown, 13511)->isEnabled());
        Button(shown, 13510)->click();
        EXPECT_EQ(rowNames(&list), QStringList({"Value A", "Value B", "Value C", "Value D"}))
            << "without a rule a button changes nothing";
    });
}

TEST_F(KelListPages, AReadOnlyGroupDisablesEveryControlAndExitsWithoutTheRule)
{
    struct Case
    {
        const char* kind;
        bool readOnly;
        bool left;
    };
    // The last value tells whether OK closes the window although the attached rule refuses.
    // Writable pages are held open, except "List Filter", which leaves even when writable; the
    // read-only ones leave in each case.
    const Case cases[] = {
        {"List", false, false},
        {"List", true, true},
        {"List Multi Columns", false, false},
        {"List Multi Columns", true, true},
        {"List Filter", false, true},
        {"ConfigList", false, false},
        {"ConfigList", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.readOnly ? " read-only" : ""));
        // The cases share one profile, so the previous page has to go and the automatic numbering
        // starts over. The sheet then has a single page, at index 0. This also drops SYS_VALID,
        // which is why it is added again below.
        profile->RemoveAll();
        profile->SetAutoIndex(0);
        AddPage(c.kind);
        profile->SetAt(QStringLiteral("SYS_VALID"), named(QStringLiteral("Kel Refuse")));
        // The first argument clears flags and the second sets them. The device is shared by the
        // cases, so a writable case has to clear the 0x2 left by a read-only one.
        device.ModifyFlags(c.readOnly ? 0 : 0x2, c.readOnly ? 0x2 : 0);
        bool finished = false;
        // Sets the host's script directly because Open insists on finding the list 13605, which
        // the "ConfigList" page does not have.
        host.script = [&](CAppSheetDialog& window, CAppSheet& sheet) {
            CAppPage* page = sheet.GetAppPage(0);
            ASSERT_NE(page, nullptr);
            if (c.readOnly && QString(c.kind) != QStringLiteral("ConfigList")) {
                auto* list = page->findChild<CAppCtrlList*>(QStringLiteral("13605"));
                ASSERT_NE(list, nullptr);
                EXPECT_TRUE(list->IsReadOnly());
                EXPECT_TRUE(list->IsModeDisable());
            }
            window.OnCommand(1);
            finished = window.IsFinished();
        };
        resources.OnProperties(&device, nullptr, nullptr, nullptr);
        EXPECT_EQ(finished, c.left);
    }
    device.ModifyFlags(0x2, 0);
}

// Without a SYS_VALID entry no rule stands in the way, so OK closes this page even though the
// group is writable; in the test above, the same page is held open by the refusing rule.
TEST_F(KelListPages, TheConfigurationPageShowsTwoEmptyListsWithLiteralColumns)
{
    AddPage("ConfigList");
    host.script = [](CAppSheetDialog& window, CAppSheet& sheet) {
        CAppPage* page = sheet.GetAppPage(0);
        ASSERT_NE(page, nullptr);
        for (const char* id : {"13512", "13528"}) {
            auto* list = page->findChild<CAppCtrlList*>(QString::fromUtf8(id));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetCount(), 0);
            EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Name"));
            EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Value"));
        }
        EXPECT_EQ(page->ToolTipText(13512), QStringLiteral("List of available parameters."));
        window.OnCommand(1);
        EXPECT_TRUE(window.IsFinished()) << "the page has no list 13605 to fetch on its exit";
    };
    EXPECT_EQ(resources.OnProperties(&device, nullptr, nullptr, nullptr), 1u);
}

} // namespace
