/*
 * Holds the ordered table of what the library registers and builds at load, and finds the code
 * behind each row. The table is filled on the first call of GetLoadRows and is constant from then
 * on. A row carries its own pointers or leaves them null, in which case GetRowRegistration and
 * GetRowObject ask the sources that other units have added, in the order of adding. Sources have
 * to be in place before the rows are looked up, as a later one is not asked for rows already done.
 * The small functions at the top fit link, global and message calls to the plain signature a row
 * stores.
 */
#include "BaseRegistrations.h"

#include "BaseGlobalEntry.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "BaseNetwork.h"

#include <algorithm>

namespace {

// A row whose class is not built yet.
constexpr ST_LOAD_ROW classRow(int row, const char16_t* className, const char16_t* alias)
{
    // The null pair matters: GetRowRegistration takes a null m_pRecord as the sign that the row
    // has no record of its own, and asks the sources with the row number instead.
    return ST_LOAD_ROW{ST_LOAD_ROW::REGISTRATION, row,     className, alias,
                       {nullptr, nullptr},        nullptr, nullptr};
}

// Either function may be null. With both null GetRowObject asks the sources by name; with one set
// it takes the row as complete and asks nobody.
constexpr ST_LOAD_ROW objectRow(const char16_t* name, void (*construct)(), void (*destroy)())
{
    // An object row has no number, so 0 fills that place; GetRowRegistration turns the row away by
    // its kind before the number could reach a source.
    return ST_LOAD_ROW{ST_LOAD_ROW::OBJECT, 0, name, u"", {nullptr, nullptr}, construct, destroy};
}

// Runs at load only, as its row names no function for unload. The row stands after the three link
// rows, so the links exist by the time the globals are reset.
void resetAtLoad()
{
    ResetGlobals();
}

// Made at load, so that it outlives the unload that empties it.
void makeSharedMessage()
{
    SharedMessageText().clear();
}

// Unload goes through the rows backwards, so the text is emptied before ReleaseGlobals runs and
// before the links are destroyed.
void clearSharedMessage()
{
    SharedMessageText().clear();
}

// A row of a class that is built: its registration record joins the row.
ST_LOAD_ROW builtRow(int row, const char16_t* className, const char16_t* alias,
                     const CAppDynamic::ST_REGISTRATION& registration)
{
    // Starts from an unbuilt row and fills in the record, so both kinds of class row differ in
    // m_Registration alone. The record is copied, and the caller's reference need not outlive the
    // call.
    ST_LOAD_ROW built = classRow(row, className, alias);
    built.m_Registration = registration;
    return built;
}

// Looks the record up by row number and dereferences it at once, so this helper is only for
// numbers that GetBaseRuleRegistration knows; the table uses it for rows 1 to 13.
ST_LOAD_ROW ruleRow(int row, const char16_t* className, const char16_t* alias)
{
    return builtRow(row, className, alias, *GetBaseRuleRegistration(row));
}

// A row stores functions without arguments, so each link has its own pair that fixes the number: 0
// for the library, 1 for the network, 2 for the configuration. Both functions of a pair must use
// the same number, or unload would end another link than load made.
void createLibraryLink()
{
    CreateLinkObject(0);
}
void destroyLibraryLink()
{
    DestroyLinkObject(0);
}
void createNetworkLink()
{
    CreateLinkObject(1);
}
void destroyNetworkLink()
{
    DestroyLinkObject(1);
}
void createConfigLink()
{
    CreateLinkObject(2);
}
// In the reverse order of unload the configuration link is the first of the three to go and the
// library link the last.
void destroyConfigLink()
{
    DestroyLinkObject(2);
}

} // namespace

// The link objects, the window class of the masked address control, the
// online session and the configuration transfer keep their places here for
// the parts that build them; the tables and texts are constant data.
const std::vector<ST_LOAD_ROW>& GetLoadRows()
{
    // Filled once, so pointers into the vector stay good while the library's statics live. The
    // order of the elements is the load order, and the number in a row is a key, not an index: row
    // 14 is the twentieth element, at index 19, because six object rows stand before it. A new row
    // goes in at its place in the sequence, with a number that no other row uses.
    static const std::vector<ST_LOAD_ROW> rows{
        ruleRow(1, u"CBaseRuleNexilaneNumber", u"Rule Nexilane Number"),
        ruleRow(2, u"CBaseRuleValueEquipmentIcon", u"Rule Equipment Icon"),
        ruleRow(3, u"CBaseRuleAutoLink", u""),
        ruleRow(4, u"CBaseRuleSortExpandTree", u""),
        ruleRow(5, u"CBaseRuleLoadSave", u""),
        ruleRow(6, u"CBaseRuleCommandInsert", u""),
        ruleRow(7, u"CBaseRuleCommandCopy", u""),
        ruleRow(8, u"CBaseRuleCommand", u""),
        ruleRow(9, u"CBaseRuleLinkInfo", u"Rule Link Info"),
        ruleRow(10, u"CBaseRuleInterfaceTagConsole", u"Rule Interface Tag Console"),
        ruleRow(11, u"CBaseRuleCommandAdd", u""),
        ruleRow(12, u"CBaseRuleSave", u""),
        ruleRow(13, u"CBaseRuleNodeManagement", u"Rule "),
        objectRow(u"library link", &createLibraryLink, &destroyLibraryLink),
        objectRow(u"network link", &createNetworkLink, &destroyNetworkLink),
        objectRow(u"configuration link", &createConfigLink, &destroyConfigLink),
        objectRow(u"entry state holders", nullptr, &ReleaseGlobals),
        objectRow(u"ResetGlobals", &resetAtLoad, nullptr),
        objectRow(u"EDS wizard text", nullptr, nullptr),
        builtRow(14, u"CBaseLnkConfig", u"", KEL_REGISTRATION_ROW(CBaseLnkConfig)),
        classRow(15, u"CBaseRuleListing", u""),
        builtRow(16, u"CBaseRuleCommandUpload", u"", GetUploadRuleRegistration()),
        objectRow(u"shared message text", &makeSharedMessage, &clearSharedMessage),
        objectRow(u"window class MFCMaskAddrEthernetIP", nullptr, nullptr),
        classRow(17, u"CUserCtrlCombo", u""),
        objectRow(u"EDS keyword table", nullptr, nullptr),
        objectRow(u"online session", nullptr, nullptr),
        objectRow(u"configuration transfer", nullptr, nullptr),
        classRow(18, u"CUserRuleClass1Tag", u"Rule EIP Target Class1 Tag Lst"),
        objectRow(u"CIP general status texts", nullptr, nullptr),
        classRow(19, u"CUserRuleInitEquipment", u"Init Equipment"),
        classRow(20, u"CUserRuleInitDisplayOption", u"Rule Init Display Option"),
        classRow(21, u"CUserRuleInitModule", u"Init Module"),
        classRow(22, u"CUserRuleInitChannelProperties", u"Rule Init Channel Properties"),
        classRow(23, u"CUserRuleDefautIpAddr", u"Rule Default Ip Address"),
        classRow(24, u"CUserRuleInitTCPIPProperties", u"Rule Init Page Board Address"),
        classRow(25, u"CUserRuleValidAddressTypePortConf", u"Rule Valid AddressTypePortConf"),
        classRow(26, u"CUserRuleValidDisplayOption", u"Rule Valid Display Option"),
        classRow(27, u"CUserRuleValidChanGeneralTab", u"Rule Valid Chan General Tab"),
        classRow(28, u"CUserRuleValidDns", u"Rule Valid DNS"),
        classRow(29, u"CUserRuleCustomValidKeying", u"Rule Valid Custom Keying"),
        classRow(30, u"CUserRuleValidSymbolDevice", u"Rule Valid Symbol Device"),
        classRow(31, u"CUserRuleValidHost_Name", u"Rule Valid Host"),
        classRow(32, u"CUserRuleValidDomain_Name", u"Rule Valid Domain"),
        classRow(33, u"CUserRuleValidKeying", u"Rule Valid Keying"),
        classRow(34, u"CUserRuleValidCustomKeying", u"Rule Valid Keying Custom"),
        classRow(35, u"CUserRuleValidParamString", u"Rule Valid Param String"),
        classRow(36, u"CUserRuleValidTransfert", u"Rule Valid Transfert"),
        classRow(37, u"CUserRuleValidInhibitActivation", u"Rule Valid Inhibit Activation"),
        classRow(38, u"CUserRuleValidInhibitTime", u"Rule Valid Inhibit Time"),
        classRow(39, u"CUserRuleValidRPI", u"Rule Valid RPI"),
        classRow(40, u"CUserRuleValidTrigger", u"Rule Valid Trigger"),
        classRow(41, u"CUserRuleTreeModuleName", u"Rule Tree Module Name"),
        classRow(42, u"CUserRuleHostIPNameEquipment", u"Rule Host IP Equipment Name"),
        classRow(43, u"CUserRuleCheckTCPIPNode", u"Rule Valid TCPIP Node"),
        classRow(44, u"CUserRuleNameTCPIPNode", u"Rule TCPIP Node Name"),
        classRow(45, u"CUserRuleNameChannelNode", u"Rule Channel Node Name"),
        classRow(46, u"CUserRuleInsertNodeConfiguration", u"Rule Node Insert Configuration"),
        classRow(47, u"CUserEIPSlave", u"Rule EIP Slave"),
        classRow(48, u"CUserEIPTargetClass1TagName", u"Rule EIP Target Class1 Tag"),
        classRow(49, u"CUserRuleInterfaceTagEthernetIP", u"Rule Interface Tag EthernetIP"),
        classRow(50, u"CUserRuleInterfaceTagSlaveEIP", u"Rule Interface Tag Slave EIP"),
        classRow(51, u"CUserRuleInterfaceTagNameEIP", u"Interface Tag Name EIP"),
        classRow(52, u"CUserRuleLoadSave", u"Rule Load Save"),
        classRow(53, u"CUserRuleSortExpandTree", u"Rule Sort Expand"),
        classRow(54, u"CUserRuleAddSubNode", u"Rule Add Sub Node"),
        classRow(55, u"CUserRuleNodeChassis", u"Rule Add Sub Node Chassis"),
        classRow(56, u"CUserRuleNodeModule", u"Rule Module Node Management"),
        classRow(57, u"CUserRuleInsertNode", u"Rule Node Insert"),
        classRow(58, u"CUserRuleLoadEds", u"Rule Load Eds"),
        classRow(59, u"CUserRuleExpandLibrary", u"Rule Display Eds"),
        classRow(60, u"CUserRuleEDSNodeName", u"Rule eds Node Name"),
        classRow(61, u"CUserLnkTCPIPProperties", u"Link Big_Group"),
        classRow(62, u"CUserLnkEIPOnlineAction", u"Link Online EIP Action"),
        classRow(63, u"CUserLnkParamNumAndEnum", u"Link NumAndEnum"),
        classRow(64, u"CUserLnkParamNumEIP", u"Link NumEIP"),
        classRow(65, u"CUserLnkParamPath", u"Link ARRAYPARAMPATH"),
        classRow(66, u"CUserLnkPing", u"Link Ping"),
        classRow(67, u"CUserLnkPortConfiguration", u"Link OnlinePortConfiguration"),
        classRow(68, u"CUserLnkQOS", u"Link QOS"),
        classRow(69, u"CUserRuleMasterLst", u"Rule Master Lst"),
        classRow(70, u"CUserRuleLstTls", u""),
        classRow(71, u"CUserNetwork", u"Rule Command Upload"),
        classRow(72, u"CUserRuleNameNetEquipment", u"Rule Net Node Name"),
        classRow(73, u"CUserRuleNameNetRoot", u"Rule Net Root Node Name"),
        classRow(74, u"CUserParamAssembly", u"Param Assembly"),
        classRow(75, u"CUserParamConnection", u"Param Connection"),
        classRow(76, u"CUserParamEnumSingleEIP", u"Param EnumSingleEIP"),
        classRow(77, u"CUserParamNumAndEnum", u"Param NumAndEnum"),
        classRow(78, u"CUserParamNumericEIP", u"Param NumEIP"),
        classRow(79, u"CUserParamPath", u"Param EDSPath"),
        classRow(80, u"CUserParamProx", u"Param ProxyElement"),
        classRow(81, u"CUserParamRack", u"Param Variant"),
        classRow(82, u"CUserParamString", u"Param ParamString"),
        classRow(83, u"CUserParamVariant", u"Param EDSVariant"),
        classRow(84, u"CUserRuleOnlineAction", u"Rule Command Online"),
        classRow(85, u"CUserRuleCommandDelete", u"Rule Command Delete"),
        classRow(86, u"CUserRuleCommandOption", u"Rule Command Option"),
        classRow(87, u"CUserRuleCommandDiagnostic", u"Rule Command Diagnostic"),
        classRow(88, u"CUserRuleCommandCopyX", u"Rule Command CopyX"),
        classRow(89, u"CUserRuleCommandCopy", u"Rule Command Copy"),
        classRow(90, u"CUserRuleCommandCopyLocalSlaveClass1Tag", u"Rule Command Copy Local Slave Class1 Tag"),
        classRow(91, u"CUserRuleCommandCopyXLocalSlaveClass1Tag",
                 u"Rule Command CopyX Local Slave Class1 Tag"),
        classRow(92, u"CUserRuleCommandInsertNet", u"Rule Command InsertNet"),
        classRow(93, u"CUserRuleValueEquipmentIcon", u"Rule Net Equipment Icon"),
        classRow(94, u"CUserRuleDeviceIconDiag", u"Rule Equipment Icon Diag"),
        classRow(95, u"CUserRuleModuleIcon", u"Rule Module Icon"),
        classRow(96, u"CUserRuleCommandDeleteAllEdsFile", u"Rule Command Delete All Eds Files"),
        classRow(97, u"CUserRuleCommandDeleteEquipmentFile", u"Rule Command Delete Equipment File"),
        classRow(98, u"CUserRuleCommandAdd", u"Rule Command Add EDS"),
        classRow(99, u"CUserRuleEDSManagement", u"Rule Command EDS Management"),
        classRow(100, u"CUserRuleCommandCopyEDS", u"Rule Command Copy EDS"),
        classRow(101, u"CUserRuleCommandCopySlave", u"Rule Command Copy Slave"),
        classRow(102, u"CUserRuleCommandCopyTargetClass1Tag", u"Rule Command Copy Target Class1 Tag"),
        classRow(103, u"CUserRuleAddModule", u"Rule Command Add Module"),
        classRow(104, u"CUserRuleCommandImportNetwork", u"Rule Command Network Import"),
        classRow(105, u"CUserRuleCommandGoOnline", u"Rule Command Go Online"),
        classRow(106, u"CUserRuleCommandGoOffline", u"Rule Command Go Offline"),
        classRow(107, u"CUserRuleCommandGoDownload", u"Rule Command Go Download"),
        classRow(108, u"CUserRuleCommandVerify", u"Rule Command File Verify"),
        classRow(109, u"CUserRuleCommandUpload", u"Rule Command File Upload"),
        classRow(110, u"CUserRuleEIPSlaveLst", u"Rule EIP Slave Lst"),
        classRow(111, u"CUserRuleEtherNetIPLst", u"Rule EtherNetIP Lst"),
        objectRow(u"EDS wizard second text", nullptr, nullptr),
    };
    return rows;
}

namespace {

std::vector<RowRegistrationSource>& rowSources()
{
    // A static local is made on first use, so a source can be added even from the start-up code of
    // another unit.
    static std::vector<RowRegistrationSource> sources;
    return sources;
}

} // namespace

// Adds the source at the end of the list, which also sets its rank: when two sources know the same
// row, the one added first wins.
void AddRowRegistrationSource(RowRegistrationSource source)
{
    std::vector<RowRegistrationSource>& sources = rowSources();
    // A null is dropped because the lookup calls each entry without a test. A source added again
    // keeps its first place and is not asked twice.
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

// Row 14 carries its own record and is answered without asking a source. Row 15, CBaseRuleListing,
// has none, so the sources are called with 15 until one gives a record.
const CAppDynamic::ST_REGISTRATION* GetRowRegistration(const ST_LOAD_ROW& row)
{
    if (row.m_nKind != ST_LOAD_ROW::REGISTRATION)
        return nullptr;
    // The pointer leads into the row that was passed in, so that row has to outlive its use; the
    // rows of GetLoadRows do, a temporary copy would not.
    if (row.m_Registration.m_pRecord)
        return &row.m_Registration;
    // Sources are asked by number alone, so renumbering a row also changes what they are asked
    // for.
    for (RowRegistrationSource source : rowSources())
        if (const CAppDynamic::ST_REGISTRATION* registration = source(row.m_nRow))
            return registration;
    // Null is an ordinary result, and a caller has to test for it before using the record.
    return nullptr;
}

namespace {

std::vector<RowObjectSource>& objectSources()
{
    static std::vector<RowObjectSource> sources;
    return sources;
}

} // namespace

void AddRowObjectSource(RowObjectSource source)
{
    std::vector<RowObjectSource>& sources = objectSources();
    // Follows the rules of the registration sources: null and duplicates are left out, and the
    // order of adding is the order of asking.
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

// Gives the pair by value, so the caller's copy does not depend on the row or on the storage of a
// source.
ST_ROW_OBJECT GetRowObject(const ST_LOAD_ROW& row)
{
    if (row.m_nKind != ST_LOAD_ROW::OBJECT)
        return {nullptr, nullptr};
    // One function is enough to make the row its own: "entry state holders" gives null and
    // ReleaseGlobals, "ResetGlobals" gives resetAtLoad and null. A source cannot supply the other
    // half, and a caller tests each pointer before it calls.
    if (row.m_pfnConstruct || row.m_pfnDestroy)
        return {row.m_pfnConstruct, row.m_pfnDestroy};
    // Rows with neither function, such as "EDS keyword table", are offered by name, so renaming
    // such a row changes what the sources are asked for.
    for (RowObjectSource source : objectSources())
        if (const ST_ROW_OBJECT* object = source(row.m_lpszName))
            return *object;
    return {nullptr, nullptr};
}
