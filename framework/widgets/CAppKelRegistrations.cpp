/*
 * Defines the registration records of the classes that are not controls, and ties the life of the
 * registers to that of the library. One static object does the second part: its constructor has
 * the registers made when the library is loaded, its destructor has them released when the library
 * goes. The order of the records here does not set the registration order, which comes from the
 * table in CAppKelRegistrationTable.cpp.
 */
#include "CAppKelRegistrations.h"

#include "CAppDataRecord.h"
#include "CAppLnkSheet.h"
#include "CAppLnkWnd.h"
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

// The records: class, resources initialiser, alias. The table that orders
// them is built with the widgets, whose classes it lists too.
KEL_IMPLEMENT_REGISTER(CAppDataRecord, u"")
KEL_IMPLEMENT_REGISTER(CAppParamDefStruct, u"Param STRUCT")
KEL_IMPLEMENT_REGISTER(CAppLnkSheet, u"")
KEL_IMPLEMENT_REGISTER(CAppLnkWnd, u"")
KEL_IMPLEMENT_REGISTER(CAppParam, u"")
KEL_IMPLEMENT_REGISTER(CAppParamAddress, u"Param Address")
KEL_IMPLEMENT_REGISTER(CAppParamArray, u"Param Array")
KEL_IMPLEMENT_REGISTER(CAppParamEnumMulti, u"Param EnumMulti")
KEL_IMPLEMENT_REGISTER(CAppParamEnumSingle, u"Param EnumSingle")
KEL_IMPLEMENT_REGISTER(CAppParamGroup, u"Param Group")
KEL_IMPLEMENT_REGISTER(CAppParamListKey, u"Param ListKey")
KEL_IMPLEMENT_REGISTER(CAppParamMail, u"Param Mail")
KEL_IMPLEMENT_REGISTER(CAppParamNumeric, u"Param Numeric")
KEL_IMPLEMENT_REGISTER(CAppParamStruct, u"Param Fields")
KEL_IMPLEMENT_REGISTER(CAppParamValue, u"Param Value")
KEL_IMPLEMENT_REGISTER(CAppResources, u"")
KEL_IMPLEMENT_REGISTER(CAppRule, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleCheck, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleParam, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleFilter, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleValue, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleStream, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleMultiColumns, u"Rule Multi Columns")
KEL_IMPLEMENT_REGISTER(CAppRuleMultiColumnsGroup, u"Rule Multi Columns by Group")
KEL_IMPLEMENT_REGISTER(CAppRuleCheckParam, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleInitParam, u"")
KEL_IMPLEMENT_REGISTER(CAppRuleFilterByKey, u"Rule Filter By Key")
KEL_IMPLEMENT_REGISTER(CAppRuleFilterByAlias, u"Rule Filter By Alias")
KEL_IMPLEMENT_REGISTER(CAppRuleFilterByKeyInParam, u"Rule Filter By Key in Param")
KEL_IMPLEMENT_REGISTER(CAppRuleFilterByValue, u"Rule Filter By Value")
KEL_IMPLEMENT_REGISTER(CAppRuleArrayDumpExt, u"Rule Array Dump Ext")

// The framework's registers live from its load to its unload: they are made
// at load (the framework's table, in order) and freed, with every register of the
// client libraries, when the library goes away.
struct CAppDynamicLoad
{
    // Runs during static initialisation. C++ leaves the order between source files open, so what
    // is called from here cannot count on the statics of another file being constructed already.
    CAppDynamicLoad() { CAppDynamic::EnsureRegisters(); }
    // Runs during static destruction; code that still runs after it must not use a register.
    ~CAppDynamicLoad() { CAppDynamic::ReleaseRegisters(); }
    // A copy would have a destructor of its own and release the registers while the first object
    // still stands for them.
    CAppDynamicLoad(const CAppDynamicLoad&) = delete;
    CAppDynamicLoad& operator=(const CAppDynamicLoad&) = delete;
};

namespace {
// The one instance. Statics of one file are constructed from top to bottom and destroyed in
// reverse, so its place below the records means that any static they define is ready before the
// registers are made and outlives their release.
const CAppDynamicLoad frameworkLoad;
} // namespace
