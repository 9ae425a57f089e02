// The framework's registration table: every class the framework registers
// at load, controls included, in its registration order (which is also the
// order of the profiles a resources object makes for them).

#include "CAppKelRegistrations.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlEditDump.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlList.h"
#include "CAppCtrlSlider.h"
#include "CAppCtrlStatic.h"
#include "CAppCtrlTree.h"
#include "CAppDataRecord.h"
#include "CAppLnkDebug.h"
#include "CAppLnkParamBytes.h"
#include "CAppLnkParamList.h"
#include "CAppLnkParamTree.h"
#include "CAppLnkParamValues.h"
#include "CAppLnkSheet.h"
#include "CAppLnkWnd.h"
#include "CAppMaskAddrCtl.h"
#include "CAppPage.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamDefStruct.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamMail.h"
#include "CAppParamNumeric.h"
#include "CAppParamStruct.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRule.h"
#include "CAppRuleArrayDumpExt.h"
#include "CAppRuleCheck.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleFilter.h"
#include "CAppRuleFilterByAlias.h"
#include "CAppRuleFilterByKey.h"
#include "CAppRuleFilterByKeyInParam.h"
#include "CAppRuleFilterByValue.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleMultiColumns.h"
#include "CAppRuleMultiColumnsGroup.h"
#include "CAppRuleParam.h"
#include "CAppRuleStream.h"
#include "CAppRuleValue.h"
#include "CListCtrlStyled.h"

#include <iterator>

// The records of the controls: class, resources initialiser, alias.
KEL_IMPLEMENT_REGISTER(CAppCtrlButton, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlCheck, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlCombo, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlEditDump, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlEditNumeric, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlEditString, u"")
KEL_IMPLEMENT_REGISTER(CListCtrlStyled, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlList, u"")
KEL_IMPLEMENT_REGISTER(CAppPage, u"")
KEL_IMPLEMENT_REGISTER(CAppLnkDebug, u"Link Debug")
KEL_IMPLEMENT_REGISTER(CAppLnkParamList, u"Link List")
KEL_IMPLEMENT_REGISTER(CAppLnkConfigList, u"Link ConfigList")
KEL_IMPLEMENT_REGISTER(CAppLnkParamListFilter, u"Link List Filter")
KEL_IMPLEMENT_REGISTER(CAppLnkParamListMultiColumns, u"Link List Multi Columns")
KEL_IMPLEMENT_REGISTER(CAppLnkParamNumeric, u"Link Numeric")
KEL_IMPLEMENT_REGISTER(CAppLnkParamString, u"Link String")
KEL_IMPLEMENT_REGISTER(CAppLnkParamEnumSingle, u"Link EnumSingle")
KEL_IMPLEMENT_REGISTER(CAppLnkParamEnumMulti, u"Link EnumMulti")
KEL_IMPLEMENT_REGISTER(CAppLnkParamTree, u"Link Tree")
KEL_IMPLEMENT_REGISTER(CAppLnkParamArray, u"Link Array")
KEL_IMPLEMENT_REGISTER(CAppLnkParamAddress, u"Link Address")
KEL_IMPLEMENT_REGISTER(CAppLnkParamMail, u"Link Mail")
KEL_IMPLEMENT_REGISTER(CAppLnkParamStruct, u"Link STRUCT")
KEL_IMPLEMENT_REGISTER(CAppMaskAddrCtl, u"")
KEL_IMPLEMENT_REGISTER(CAppMaskAddrEdit, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlSlider, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlStatic, u"")
KEL_IMPLEMENT_REGISTER(CAppCtrlTree, u"")

namespace {

// The framework's registration order; the controls, editor pages and page
// class not built yet take their places in it as they come.
const CAppDynamic::ST_REGISTRATION kFrameworkTable[] = {
    KEL_REGISTRATION_ROW(CAppCtrlButton),
    KEL_REGISTRATION_ROW(CAppCtrlCheck),
    KEL_REGISTRATION_ROW(CAppCtrlCombo),
    KEL_REGISTRATION_ROW(CAppCtrlEditDump),
    KEL_REGISTRATION_ROW(CAppCtrlEditNumeric),
    KEL_REGISTRATION_ROW(CAppCtrlEditString),
    KEL_REGISTRATION_ROW(CListCtrlStyled),
    KEL_REGISTRATION_ROW(CAppCtrlList),
    KEL_REGISTRATION_ROW(CAppMaskAddrCtl),
    KEL_REGISTRATION_ROW(CAppMaskAddrEdit),
    KEL_REGISTRATION_ROW(CAppCtrlSlider),
    KEL_REGISTRATION_ROW(CAppCtrlStatic),
    KEL_REGISTRATION_ROW(CAppCtrlTree),
    KEL_REGISTRATION_ROW(CAppDataRecord),
    KEL_REGISTRATION_ROW(CAppLnkDebug),
    KEL_REGISTRATION_ROW(CAppParamDefStruct),
    KEL_REGISTRATION_ROW(CAppLnkSheet),
    KEL_REGISTRATION_ROW(CAppPage),
    KEL_REGISTRATION_ROW(CAppLnkParamList),
    KEL_REGISTRATION_ROW(CAppLnkConfigList),
    KEL_REGISTRATION_ROW(CAppLnkParamListFilter),
    KEL_REGISTRATION_ROW(CAppLnkParamListMultiColumns),
    KEL_REGISTRATION_ROW(CAppLnkParamNumeric),
    KEL_REGISTRATION_ROW(CAppLnkParamString),
    KEL_REGISTRATION_ROW(CAppLnkParamEnumSingle),
    KEL_REGISTRATION_ROW(CAppLnkParamEnumMulti),
    KEL_REGISTRATION_ROW(CAppLnkParamTree),
    KEL_REGISTRATION_ROW(CAppLnkParamArray),
    KEL_REGISTRATION_ROW(CAppLnkParamAddress),
    KEL_REGISTRATION_ROW(CAppLnkParamMail),
    KEL_REGISTRATION_ROW(CAppLnkParamStruct),
    KEL_REGISTRATION_ROW(CAppLnkWnd),
    KEL_REGISTRATION_ROW(CAppParam),
    KEL_REGISTRATION_ROW(CAppParamAddress),
    KEL_REGISTRATION_ROW(CAppParamArray),
    KEL_REGISTRATION_ROW(CAppParamEnumMulti),
    KEL_REGISTRATION_ROW(CAppParamEnumSingle),
    KEL_REGISTRATION_ROW(CAppParamGroup),
    KEL_REGISTRATION_ROW(CAppParamListKey),
    KEL_REGISTRATION_ROW(CAppParamMail),
    KEL_REGISTRATION_ROW(CAppParamNumeric),
    KEL_REGISTRATION_ROW(CAppParamStruct),
    KEL_REGISTRATION_ROW(CAppParamValue),
    KEL_REGISTRATION_ROW(CAppResources),
    KEL_REGISTRATION_ROW(CAppRule),
    KEL_REGISTRATION_ROW(CAppRuleCheck),
    KEL_REGISTRATION_ROW(CAppRuleParam),
    KEL_REGISTRATION_ROW(CAppRuleFilter),
    KEL_REGISTRATION_ROW(CAppRuleValue),
    KEL_REGISTRATION_ROW(CAppRuleStream),
    KEL_REGISTRATION_ROW(CAppRuleMultiColumns),
    KEL_REGISTRATION_ROW(CAppRuleMultiColumnsGroup),
    KEL_REGISTRATION_ROW(CAppRuleCheckParam),
    KEL_REGISTRATION_ROW(CAppRuleInitParam),
    KEL_REGISTRATION_ROW(CAppRuleFilterByKey),
    KEL_REGISTRATION_ROW(CAppRuleFilterByAlias),
    KEL_REGISTRATION_ROW(CAppRuleFilterByKeyInParam),
    KEL_REGISTRATION_ROW(CAppRuleFilterByValue),
    KEL_REGISTRATION_ROW(CAppRuleArrayDumpExt),
};

} // namespace

namespace kel::detail {

// Lends out the table above: the caller gets a pointer to its first row and, through count, the
// number of rows. The records behind the rows live in two places: those of the controls, the page
// and most link classes are implemented above, those of the data, param, resources and rule
// classes, with CAppLnkSheet and CAppLnkWnd, in CAppKelRegistrations.cpp. Each row has its record
// in one of the two. A new class therefore needs a record and a row, and the place of the row
// decides its place in the registration order and in the order of the profiles.
const CAppDynamic::ST_REGISTRATION* FrameworkRegistrations(std::size_t& count)
{
    // Taken from the array itself, so that it follows when a row is added or removed; the 59 rows
    // now listed give 59.
    count = std::size(kFrameworkTable);
    // The array is static and constant: the pointer stays valid while the library is loaded, and
    // the caller neither frees nor changes it. Valid indexes run from 0 to count - 1.
    return kFrameworkTable;
}

} // namespace kel::detail
