/*
 * Checks how a link window decides whether to show a parameter, and how a link page takes its
 * pointers and joins a sheet. The decision combines the parameter's flags, the flags of the
 * resources and an optional key filter, and the first test changes one of these at a time on the
 * same objects, so its steps depend on their order.
 */
#include "CAppLnkSheet.h"
#include "CAppLnkWnd.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppRuleFilterByKey.h"
#include "CAppSheet.h"

#include <gtest/gtest.h>

namespace {

TEST(KelLink, ShownParametersFollowFlagsModesAndFilter)
{
    CAppResources resources;
    resources.ModifyFlags(0, 0x8);
    CAppLnkWnd link;
    link.SetResources(&resources);
    CAppParam param;
    param.SetKey(QStringLiteral("DEV_1"));
    EXPECT_EQ(link.CanShowParam(&param, nullptr), 1);
    param.ModifyFlags(0, 0x8);
    EXPECT_EQ(link.CanShowParam(&param, nullptr), 1);
    param.ModifyFlags(0, 0x10);
    EXPECT_EQ(link.CanShowParam(&param, nullptr), 0);
    // The first argument clears flags and the second sets them, so the refusal now comes from the
    // hidden flag alone.
    param.ModifyFlags(0x10, CAppParam::FLAG_HIDDEN);
    EXPECT_EQ(link.CanShowParam(&param, nullptr), 0);
    param.ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    CAppParamListKey list;
    list.InsertAfter(QStringLiteral("MODULE_*"), nullptr);
    CAppRuleFilterByKey filter;
    filter.SetProfile(&list);
    EXPECT_EQ(link.CanShowParam(&param, &filter), 0);
    // "DEV_?" matches DEV_1, and one matching entry is enough although "MODULE_*" does not match.
    list.InsertAfter(QStringLiteral("DEV_?"), nullptr);
    EXPECT_EQ(link.CanShowParam(&param, &filter), 1);
    EXPECT_EQ(link.CanShowParam(nullptr, nullptr), 0);
}

TEST(KelLink, SettersRefuseNullAndPagesJoinTheirSheet)
{
    CAppLnkSheet page;
    EXPECT_THROW(page.SetUserParam(nullptr), CAppException);
    EXPECT_THROW(page.SetResources(nullptr), CAppException);
    EXPECT_THROW(page.SetProfile(nullptr), CAppException);
    EXPECT_THROW(page.SetSheet(nullptr), CAppException);
    CAppSheet sheet;
    page.SetSheet(&sheet);
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetPage(0), &page);
    page.ModifyFlags(0, CAppLnkWnd::FLAG_READ_ONLY);
    EXPECT_EQ(page.IsFlagsEnable(CAppLnkWnd::FLAG_READ_ONLY), 1);
    // Without a host the sheet is not shown: it answers as cancelled.
    EXPECT_EQ(sheet.DoModal(), 2);
    // DoModal empties the sheet even when cancelled.
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

} // namespace
