/*
 * Builds the list of framework classes that the class registry takes in, and ties the life of the
 * registers to that of the library. KEL_IMPLEMENT_REGISTER defines a record for a class and its
 * row in kFrameworkTable puts that class on the list, so a new class needs both. The registry gets
 * the table through FrameworkRegistrations, and the position of a row is the position of its class
 * in the registration order. The static object at the end starts the registration at load and ends
 * it at unload.
 */
#include "CAppKelRegistrations.h"

#include "CAppDataRecord.h"
#include "CAppLnkDebug.h"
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

#include <iterator>

// The records: class, resources initialiser, alias.
KEL_IMPLEMENT_REGISTER(CAppDataRecord, u"")
KEL_IMPLEMENT_REGISTER(CAppLnkDebug, u"Link Debug")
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

namespace {

// The controls, the editor pages and the page class of the framework take
// their places in this table as they are built: the order below is the
// framework's registration order without them.
const CAppDynamic::ST_REGISTRATION kFrameworkTable[] = {
    KEL_REGISTRATION_ROW(CAppDataRecord),
    KEL_REGISTRATION_ROW(CAppLnkDebug),
    KEL_REGISTRATION_ROW(CAppParamDefStruct),
    KEL_REGISTRATION_ROW(CAppLnkSheet),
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

// Gives out the table itself, not a copy: it has static storage, so the caller must not free it,
// and the pointer is good for as long as the library is loaded. The old value of count is
// overwritten.
const CAppDynamic::ST_REGISTRATION* FrameworkRegistrations(std::size_t& count)
{
    // The count comes from the array type, so it follows the table when rows are added or removed;
    // with the 32 rows above it is 32.
    count = std::size(kFrameworkTable);
    return kFrameworkTable;
}

} // namespace kel::detail

// The framework's registers live from its load to its unload: they are made
// at load (the table above, in order) and freed, with every register of the
// client libraries, when the library goes away.
struct CAppDynamicLoad {
    // Runs during static initialisation, where no caller can catch: an exception that left this
    // constructor would end the program through std::terminate.
    CAppDynamicLoad() { CAppDynamic::EnsureRegisters(); }
    // Objects and class records obtained from the registers must not be looked up through them
    // after this point, which comes when the static objects are destroyed.
    ~CAppDynamicLoad() { CAppDynamic::ReleaseRegisters(); }
    // A copy would release the registers a second time when it was destroyed, and the first
    // release would come while the other object still stood for them.
    CAppDynamicLoad(const CAppDynamicLoad&) = delete;
    CAppDynamicLoad& operator=(const CAppDynamicLoad&) = delete;
};

namespace {
// Must stay below the records and the table: static objects of one source file are initialised
// from top to bottom, so both are ready when this constructor starts the registration. Destruction
// goes the other way, so the registers are released before anything defined above is destroyed.
const CAppDynamicLoad frameworkLoad;
} // namespace
