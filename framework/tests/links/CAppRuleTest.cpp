/*
 * Checks the rules that read, filter, check and lay out parameters, from the base kinds that raise
 * to the multi-column rule that shows, adds, moves and removes the rows of a table group. Most
 * tests build a key list with listOf, hand it to a rule through SetProfile and then query the
 * rule. What an entry means depends on the rule: a pattern, a path, a value or a column title.
 * Failures are compared as text through failureOf, where an empty string means that nothing was
 * raised.
 */
#include "CAppParamArray.h"
#include "CAppParamListKey.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleArrayDumpExt.h"
#include "CAppRuleCheck.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleFilterByAlias.h"
#include "CAppRuleFilterByKey.h"
#include "CAppRuleFilterByKeyInParam.h"
#include "CAppRuleFilterByValue.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleMultiColumnsGroup.h"
#include "CAppRuleParam.h"
#include "CAppRuleStream.h"
#include "CAppRuleValue.h"
#include "KelTestHost.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

// A page class for the sheets the multi-column rule opens.
class KelRowPage : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(KelRowPage)

private:
    // The page needs no resources of its own, so there is nothing to set up.
    static void _ResourcesInit(CAppResources* resources) { (void)resources; }
};
// The class is registered under "Link Kel Row Page", while the profile in the test of added rows
// links to "Kel Row Page", without the leading word.
KEL_IMPLEMENT_DYNCREATE(KelRowPage, CAppLnkSheet)
KEL_IMPLEMENT_REGISTER(KelRowPage, u"Link Kel Row Page")

namespace {

// The raised message without its "Exception >" prefix, or empty.
template <typename Call> std::string failureOf(Call call)
{
    // Only the framework's exception is caught; others reach the test runner. The prefix is cut by
    // its length of 11 characters without being compared, so "Exception >Bad pointer" gives "Bad
    // pointer".
    try {
        call();
    } catch (const CAppException& error) {
        return error.GetMessageW().mid(QStringLiteral("Exception >").size()).toStdString();
    }
    return std::string();
}

// Inserting after a null position appends, so the list keeps the order given, which the rules rely
// on. The caller owns the list and the rules receive a plain pointer, so it must be kept while a
// rule uses it.
std::unique_ptr<CAppParamListKey> listOf(std::initializer_list<const char*> texts)
{
    auto list = std::make_unique<CAppParamListKey>();
    for (const char* text : texts)
        list->InsertAfter(QString::fromUtf8(text), nullptr);
    return list;
}

// The path may lead through groups, as in "B\\C", and the callers add the group "B" beforehand.
// The new value is handed to the group, and the pointer returned serves for later changes only.
CAppParamValue* valueAt(CAppParamGroup& group, const char* path, const char* text)
{
    auto* value = new CAppParamValue(QStringLiteral("Value"));
    value->SetVariant(CAppVariant(text));
    group.SetAt(QString::fromUtf8(path), value);
    return value;
}

TEST(KelRules, AbstractOperationsOfTheKindsRaise)
{
    CAppParam param;
    const std::string notAllowed = "Base class call not allowed";
    EXPECT_EQ(failureOf([&] { CAppRuleValue().GetValue(&param); }), notAllowed);
    EXPECT_EQ(failureOf([&] { CAppRuleParam().Run(&param); }), notAllowed);
    EXPECT_EQ(failureOf([&] { CAppRuleFilter().Find(&param, 0); }), notAllowed);
    EXPECT_EQ(failureOf([&] { CAppRuleCheck().Check(&param); }), notAllowed);
    EXPECT_EQ(failureOf([&] { CAppRuleStream().Run(&param, QString(), 0); }), notAllowed);
    QStringList texts;
    EXPECT_EQ(failureOf([&] { CAppRuleMultiColumns().AddColumns(texts); }), notAllowed);
    EXPECT_EQ(failureOf([&] { CAppRuleMultiColumns().ShowParam(&param, texts); }), notAllowed);
    CAppRuleMultiColumns columns;
    // Unlike the calls above, these base operations do not raise: they answer 0 or null, which
    // means that nothing was done.
    EXPECT_EQ(columns.AddParam(&param, 1), 0);
    EXPECT_EQ(columns.RemoveParam(&param, 1), 0);
    EXPECT_EQ(columns.GetParamToEdit(&param, 0), nullptr);
    CAppRuleCheckParam check;
    // The base check accepts what it is given, so a derived check needs to override only the tests
    // it cares about.
    EXPECT_EQ(check.IsDataValid(QByteArray()), 1);
    EXPECT_EQ(check.IsValueValid(CAppVariant()), 1);
    EXPECT_EQ(check.IsEnumMultiValid({}), 1);
    EXPECT_EQ(check.IsValid(), 1);
    EXPECT_EQ(CAppRuleInitParam().ShowLink(), 1);
}

TEST(KelRules, FiltersNeedAKeyListProfile)
{
    CAppRuleFilterByKey filter;
    CAppParam notAList;
    // A filter accepts a profile of the wrong kind and raises only when it is used, whereas the
    // multi-column rule below refuses it in SetProfile.
    filter.SetProfile(&notAList);
    CAppParam param;
    EXPECT_EQ(failureOf([&] { filter.Find(&param, 0); }), "Bad pointer");
    EXPECT_EQ(failureOf([&] { filter.GetCount(); }), "Bad pointer");
    CAppRuleMultiColumnsGroup columns;
    EXPECT_EQ(failureOf([&] { columns.SetProfile(&notAList); }), "Bad pointer");
}

TEST(KelRules, FilterByKeyAndByAlias)
{
    auto list = listOf({"DEV_*", "NAME"});
    CAppRuleFilterByKey byKey;
    byKey.SetProfile(list.get());
    CAppRuleFilterByAlias byAlias;
    byAlias.SetProfile(list.get());
    CAppParam param;
    param.SetKey(QStringLiteral("dev_3"));
    param.SetAlias(QStringLiteral("Other"));
    // Patterns ignore case, so "dev_3" matches "DEV_*". The index 7 lies beyond the two entries
    // and has no effect on this filter.
    EXPECT_EQ(byKey.Find(&param, 7), &param);
    EXPECT_EQ(byAlias.Find(&param, 0), nullptr);
    param.SetKey(QStringLiteral("DEVICE"));
    param.SetAlias(QStringLiteral("name"));
    // "DEVICE" lacks the underscore that "DEV_*" demands, while the alias "name" matches "NAME".
    EXPECT_EQ(byKey.Find(&param, 0), nullptr);
    EXPECT_EQ(byAlias.Find(&param, 0), &param);
    EXPECT_EQ(byKey.GetCount(), 2u);
    EXPECT_EQ(byKey.GetValue(1).toStdString(), "NAME");
    EXPECT_EQ(failureOf([&] { byKey.Find(nullptr, 0); }), "Bad pointer");
    EXPECT_EQ(failureOf([&] { byAlias.Find(nullptr, 0); }), "Bad pointer");
}

TEST(KelRules, FilterByKeyInParam)
{
    auto list = listOf({"CONN\\RPI", "MISSING"});
    CAppRuleFilterByKeyInParam filter;
    filter.SetProfile(list.get());
    CAppParamGroup device;
    device.SetAt(QStringLiteral("CONN"), new CAppParamGroup);
    valueAt(device, "CONN\\RPI", "10");
    // The parameter at the key path is answered: a grouping shows its value.
    CAppParam* rpi = nullptr;
    ASSERT_TRUE(device.GetAt<CAppParam>(QStringLiteral("CONN\\RPI"), rpi));
    EXPECT_EQ(filter.Find(&device, 0), rpi);
    // Index 1 selects the entry "MISSING", a path the group does not have.
    EXPECT_EQ(filter.Find(&device, 1), nullptr);
    // An index at the count fails before the group is looked at.
    EXPECT_EQ(filter.Find(&device, 2), nullptr);
    // A parameter that is not a group has no paths to follow and gives null, whereas a null
    // parameter raises.
    CAppParam leaf;
    EXPECT_EQ(filter.Find(&leaf, 0), nullptr);
    EXPECT_EQ(failureOf([&] { filter.Find(nullptr, 0); }), "Bad pointer");
}

TEST(KelRules, FilterByValueIgnoresCase)
{
    // The first entry is the path of the value to look at, and the entries after it are the
    // accepted texts.
    auto list = listOf({"SUB\\MODE", "ON", "on"});
    CAppRuleFilterByValue filter;
    filter.SetProfile(list.get());
    CAppParamGroup row;
    row.SetAt(QStringLiteral("SUB"), new CAppParamGroup);
    CAppParamValue* mode = valueAt(row, "SUB\\MODE", "On");
    // The answer is the row itself and not the value that matched.
    EXPECT_EQ(filter.Find(&row, 0), &row);
    mode->SetVariant(CAppVariant("Off"));
    EXPECT_EQ(filter.Find(&row, 0), nullptr);
    CAppParamGroup empty;
    // A group without the path, a parameter that is no group and a null pointer are all answered
    // with null; unlike the key filters, this one does not raise on null.
    EXPECT_EQ(filter.Find(&empty, 0), nullptr);
    EXPECT_EQ(filter.Find(mode, 0), nullptr);
    EXPECT_EQ(filter.Find(nullptr, 0), nullptr);
}

TEST(KelRules, ArrayDumpShowsEveryByte)
{
    CAppParamArray array;
    array.SetData(QByteArray("\x0A\xFF", 2));
    CAppRuleArrayDumpExt rule;
    // Each byte becomes two upper-case hex digits and a space, including after the last byte.
    EXPECT_EQ(rule.GetValue(&array).toStdString(), "0A FF ");
    CAppParamValue notAnArray;
    EXPECT_EQ(failureOf([&] { rule.GetValue(&notAnArray); }), "Bad pointer");
    EXPECT_EQ(failureOf([&] { rule.GetValue(nullptr); }), "Bad pointer");
}

TEST(KelRules, MultiColumnsListShapes)
{
    struct Shape
    {
        std::initializer_list<const char*> entries;
        bool raises;
        QStringList titles;
    };
    // After the model key and the row key, the remaining entries must split into equal halves,
    // paths first and then titles. Six entries leave four, hence two columns; three leave one,
    // which cannot be split, and a single entry lacks the row key.
    const Shape shapes[] = {
        {{"MODEL", "ROW"}, false, {}},
        {{"MODEL", "ROW", "A"}, true, {}},
        {{"MODEL"}, true, {}},
        {{"MODEL", "ROW", "A", "B\\C", "Title A", "Title C"}, false, {"Title A", "Title C"}},
    };
    for (const Shape& shape : shapes) {
        auto list = listOf(shape.entries);
        CAppRuleMultiColumnsGroup rule;
        rule.SetProfile(list.get());
        // The stale title shows that AddColumns replaces the contents of the list instead of
        // appending.
        QStringList titles{QStringLiteral("stale")};
        const std::string failure = failureOf([&] { rule.AddColumns(titles); });
        EXPECT_EQ(failure, shape.raises ? "Bad Count of Element" : "") << shape.entries.size();
        if (!shape.raises) {
            EXPECT_EQ(titles, shape.titles);
        }
    }
}

// A table group with a model row and two rows, and a rule over columns A
// and B\C.
class KelMultiColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rule.SetProfile(list.get());
        QStringList titles;
        // The titles are dropped here; the call is made so that the rule takes up its columns
        // before a test asks for row texts.
        rule.AddColumns(titles);
        auto* model = new CAppParamGroup(QStringLiteral("Row"));
        table.SetAt(QStringLiteral("MODEL"), model);
        valueAt(*model, "A", "model a");
        row = new CAppParamGroup(QStringLiteral("First"));
        table.SetAt(QStringLiteral("ROW_0"), row);
        valueAt(*row, "A", "1");
    }
    // Declared before the rule, so that the list is destroyed after the rule that points to it.
    std::unique_ptr<CAppParamListKey> list = listOf({"MODEL", "ROW", "A", "B\\C", "Title A", "Title C"});
    CAppRuleMultiColumnsGroup rule;
    CAppParamGroup table;
    CAppParamGroup* row = nullptr;
};

TEST_F(KelMultiColumns, RowTexts)
{
    QStringList values{QStringLiteral("stale")};
    rule.ShowParam(row, values);
    // The row has no group B yet, so the second column shows a dash, and the stale text is gone.
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QStringLiteral("-")}));
    row->SetAt(QStringLiteral("B"), new CAppParamGroup);
    // The hidden flag replaces the text with "###", so the stored value does not show in the list.
    valueAt(*row, "B\\C", "secret")->ModifyFlags(0, CAppParam::FLAG_VALUE_HIDDEN);
    rule.ShowParam(row, values);
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QStringLiteral("###")}));
    CAppParam leaf;
    rule.ShowParam(&leaf, values);
    // A parameter that is not a group still yields one text per column, each of them empty, so the
    // column count holds.
    EXPECT_EQ(values, (QStringList{QString(), QString()}));
    CAppParam* cell = nullptr;
    ASSERT_TRUE(row->GetAt<CAppParam>(QStringLiteral("A"), cell));
    EXPECT_EQ(rule.GetParamToEdit(row, 0), cell);
    // Two columns exist, at 0 and 1, so index 2 has no parameter to edit.
    EXPECT_EQ(rule.GetParamToEdit(row, 2), nullptr);
    EXPECT_EQ(rule.GetParamToEdit(&leaf, 0), nullptr);
    QString rootName;
    rule.GetRootName(rootName);
    // The root name is the second entry of the list, from which the row keys such as ROW_0 are
    // built.
    EXPECT_EQ(rootName.toStdString(), "ROW");
}

TEST_F(KelMultiColumns, RemoveAndMoveRows)
{
    auto* second = new CAppParamGroup(QStringLiteral("Second"));
    table.SetAt(QStringLiteral("ROW_1"), second);
    EXPECT_EQ(rule.MoveUpParam(nullptr, 1), 0);
    // With 0 as the second argument the rule only answers whether the move is possible, and the
    // row stays at position 1, behind the model.
    EXPECT_EQ(rule.MoveUpParam(row, 0), 1);
    EXPECT_EQ(table.GetKeyAt(1).toStdString(), "ROW_0");
    // Moving up goes towards the end of the table, from position 1 to 2; moving down brings the
    // row back.
    EXPECT_EQ(rule.MoveUpParam(row, 1), 1);
    EXPECT_EQ(table.GetKeyAt(2).toStdString(), "ROW_0");
    EXPECT_EQ(rule.MoveDownParam(row, 1), 1);
    EXPECT_EQ(table.GetKeyAt(1).toStdString(), "ROW_0");
    // Asking with 0 leaves the model and both rows in place; only the call with 1 removes the row.
    EXPECT_EQ(rule.RemoveParam(second, 0), 1);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(rule.RemoveParam(second, 1), 1);
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST_F(KelMultiColumns, AddedRowIsNumberedAndTakenBackWhenItsSheetIsCancelled)
{
    const CAppDynamic::ST_REGISTRATION rows[] = {KEL_REGISTRATION_ROW(KelRowPage)};
    KelTestClassScope classes(rows);
    ASSERT_EQ(classes.bound, 1);
    CAppResources resources;
    // The profile bears the class name, as neither the model nor the new row is given an alias.
    CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("CAppParamGroup"));
    profile->SetAt(QStringLiteral("SYS_LINK"), new CAppParamGroup(QStringLiteral("Kel Row Page")),
                   CAppParamGroup::ADD_AUTO_KEY);
    rule.SetResources(&resources);
    KelTestHost host;
    // A trial call again: it answers 1 and adds no row.
    EXPECT_EQ(rule.AddParam(&table, 0), 1);
    EXPECT_EQ(table.GetCount(), 2u);
    CAppParam leaf;
    EXPECT_EQ(rule.AddParam(&leaf, 1), 0);
    CAppParamGroup withoutModel;
    EXPECT_EQ(rule.AddParam(&withoutModel, 1), 0);
    // Raising the counter to 4 makes the numbering visible: the key takes the number itself,
    // ROW_4, and the name takes one more, "Row 5".
    while (table.GetAutoIndex() < 4)
        table.IncAutoIndex();
    host.script = [](CAppSheet&) { return 1; };
    EXPECT_EQ(rule.AddParam(&table, 1), 1);
    CAppParamGroup* added = nullptr;
    ASSERT_TRUE(table.GetAt<CAppParamGroup>(QStringLiteral("ROW_4"), added));
    EXPECT_EQ(added->GetName().toStdString(), "Row 5");
    EXPECT_EQ(host.pageClasses, QStringList{QStringLiteral("KelRowPage")});
    QString copied;
    ASSERT_TRUE(added->GetValue<QString>(QStringLiteral("A"), copied));
    // The new row starts with the model's values, not with those of the existing row.
    EXPECT_EQ(copied.toStdString(), "model a");
    // An answer of 2 cancels the sheet, so the row just added is taken out again and the model,
    // ROW_0 and ROW_4 remain.
    host.script = [](CAppSheet&) { return 2; };
    EXPECT_EQ(rule.AddParam(&table, 1), 0);
    EXPECT_EQ(table.GetCount(), 3u);
}

} // namespace
