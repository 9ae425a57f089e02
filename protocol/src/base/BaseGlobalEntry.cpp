/*
 * Holds the library's entry state in a single static record that is created on first use and
 * reached through small setters and getters. A few setters do more than store: board and channel
 * are range-checked, the modified flag is held during diagnostics, and the two description groups
 * are owned and freed on replacement. ResetGlobals returns most of the record to its starting
 * values, resets the command state kept in BaseCommandIds and then runs the registered hooks.
 * ReleaseGlobals frees just the owned groups.
 */
#include "BaseGlobalEntry.h"

#include "BaseCommandIds.h"
#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <memory>

namespace {

constexpr quint32 kMaxBoardNumber = 8;
constexpr quint32 kMaxChannelNumber = 31;

// The values ResetGlobals sets, and those it leaves alone.
struct EntryState
{
    quint32 board = kDefaultBoardNumber;
    quint32 channel = 0;
    quint32 boardType = 0;
    quint32 protocol = 0;
    int modified = 0;
    int diagnostic = 0;
    int developer = 0;
    int expert = 0;
    quint32 option = 0;
    quint8 dataAlignment = 0;
    // Borrowed: it is not freed here and ResetGlobals leaves it set, so the record has to outlive
    // its use or be replaced through SetHardwareCustom.
    st_hardware_custom* hardware = nullptr;
    IpAddressBytes lastMessageAddress{};
    IpAddressBytes moduleAddress{};
    PFN_SET_IP_ADDRESS hostAddress = nullptr;
    PFN_SET_STATUS hostStatus = nullptr;
    qint32 lastNumber = -1;
    qint16 hostNumber = -1;
    quint32 maxTargetsAndDevices = kDefaultMaxTargetsAndDevices;
    int noTest = 0;
    quint16 vendorCode = 0;
    quint16 productType = 0;
    quint16 productCode = 0;
    quint8 majorRevision = 0;
    quint8 minorRevision = 0;
    QString libraryRootKey = QString::fromUtf16(kDefaultLibraryRootKey);
    // Deleting through unique_ptr needs the complete class, hence the include of CAppParamGroup.h
    // where the header only declares it.
    std::unique_ptr<CAppParamGroup> protocolDescription;
    std::unique_ptr<CAppParamGroup> displayOptions;
    // This and the tree below are borrowed pointers; a reset forgets them without deleting
    // anything.
    CAppParam* rememberedParam = nullptr;
    CTreeCtrlInterface* rememberedTree = nullptr;
    void (*resetNetworkOptions)() = nullptr;
    void (*resetConfigurationOptions)() = nullptr;
};

EntryState& state()
{
    static EntryState entry;
    return entry;
}

} // namespace

// Some fields deliberately stay out of this list, among them the diagnostic mode, the hardware
// record, the module address, the status callback and the hooks themselves. A new field in
// EntryState keeps its value across a reset unless it is added here.
int ResetGlobals()
{
    EntryState& entry = state();
    entry.channel = 0;
    entry.board = kDefaultBoardNumber;
    entry.protocol = 0;
    entry.boardType = 0;
    // Written directly, because SetModified would ignore the call while the diagnostic mode is 1.
    entry.modified = 0;
    entry.developer = 0;
    entry.expert = 0;
    entry.libraryRootKey = QString::fromUtf16(kDefaultLibraryRootKey);
    // Frees the group, so a pointer obtained earlier from GetProtocolDescription is dangling from
    // here on; the same goes for the display options below.
    entry.protocolDescription.reset();
    entry.lastNumber = -1;
    entry.hostNumber = -1;
    entry.displayOptions.reset();
    SetCurrentCommand(kDefaultCommand);
    SetCommandExecute(1);
    entry.lastMessageAddress = {};
    entry.hostAddress = nullptr;
    entry.rememberedParam = nullptr;
    entry.rememberedTree = nullptr;
    entry.vendorCode = 0;
    entry.productType = 0;
    entry.productCode = 0;
    entry.noTest = 0;
    entry.maxTargetsAndDevices = kDefaultMaxTargetsAndDevices;
    // The hooks run last, so a hook that reads this state finds the values already reset. Either
    // may be null and is then skipped.
    if (entry.resetNetworkOptions)
        entry.resetNetworkOptions();
    if (entry.resetConfigurationOptions)
        entry.resetConfigurationOptions();
    return 1;
}

// After this both getters return null. Calling it again does no harm, since resetting an empty
// holder does nothing.
void ReleaseGlobals()
{
    state().protocolDescription.reset();
    state().displayOptions.reset();
}

quint32 GetBoardNumber()
{
    return state().board;
}
quint32 GetChannelNumber()
{
    return state().channel;
}
quint32 GetBoardType()
{
    return state().boardType;
}
quint32 GetProtocolNumber()
{
    return state().protocol;
}

void SetBoardNumber(quint32 board)
{
    // Both ends are inclusive, so 0 and 9 are refused and the stored board stays as it was. The
    // thrown value is a plain int, which a handler for CAppException does not catch.
    if (board < kDefaultBoardNumber || board > kMaxBoardNumber)
        throw 0;
    state().board = board;
}

void SetChannelNumber(quint32 channel)
{
    // One bound is enough for an unsigned number: -1 passed by a caller arrives as 4294967295 and
    // is refused like 32.
    if (channel > kMaxChannelNumber)
        throw 0;
    state().channel = channel;
}

void SetBoardType(quint32 boardType)
{
    state().boardType = boardType;
}
void SetProtocolNumber(quint32 protocol)
{
    state().protocol = protocol;
}

void SetModified(int modified)
{
    // Blocks clearing the flag as well as setting it. Only the exact value 1 counts as running
    // here, although SetDiagnosticMode stores any int.
    if (state().diagnostic == 1)
        return;
    state().modified = modified;
}

int IsModified()
{
    return state().modified;
}
void SetDiagnosticMode(int diagnostic)
{
    state().diagnostic = diagnostic;
}
int IsDiagnosticMode()
{
    return state().diagnostic;
}
void SetDevMode(int developer)
{
    state().developer = developer;
}
int IsDevMode()
{
    return state().developer;
}
void SetExpertMode(int expert)
{
    state().expert = expert;
}
int IsExpertMode()
{
    return state().expert;
}
void SetInfoOption(quint32 option)
{
    state().option = option;
}
quint32 GetInfoOption()
{
    return state().option;
}
void SetDataAlignment(quint8 alignment)
{
    state().dataAlignment = alignment;
}
quint8 GetDataAlignmentValue()
{
    return state().dataAlignment;
}
void SetHardwareCustom(st_hardware_custom* hardware)
{
    state().hardware = hardware;
}
st_hardware_custom* GetHardwareCustom()
{
    return state().hardware;
}

void SetLastMessageAddress(const IpAddressBytes& address)
{
    state().lastMessageAddress = address;
}
IpAddressBytes GetLastMessageAddress()
{
    return state().lastMessageAddress;
}
void SetModuleAddress(const IpAddressBytes& address)
{
    state().moduleAddress = address;
}
IpAddressBytes GetModuleAddress()
{
    return state().moduleAddress;
}
void SetHostAddressCallback(PFN_SET_IP_ADDRESS callback)
{
    state().hostAddress = callback;
}
PFN_SET_IP_ADDRESS GetHostAddressCallback()
{
    return state().hostAddress;
}
void SetHostStatusCallback(PFN_SET_STATUS callback)
{
    state().hostStatus = callback;
}
PFN_SET_STATUS GetHostStatusCallback()
{
    return state().hostStatus;
}

void SetLastNexilaneNumber(qint32 number)
{
    state().lastNumber = number;
}
qint32 GetLastNexilaneNumber()
{
    return state().lastNumber;
}
qint16 GetHostNumber()
{
    return state().hostNumber;
}
quint32 GetMaxTargetsAndDevices()
{
    return state().maxTargetsAndDevices;
}
void SetMaxTargetsAndDevices(quint32 maximum)
{
    state().maxTargetsAndDevices = maximum;
}
void SetNoTestFlag(int noTest)
{
    state().noTest = noTest;
}
int GetNoTestFlag()
{
    return state().noTest;
}

quint16 GetTargetVendorCode()
{
    return state().vendorCode;
}
quint16 GetTargetProductType()
{
    return state().productType;
}
quint16 GetTargetProductCode()
{
    return state().productCode;
}
quint8 GetTargetMajorRevision()
{
    return state().majorRevision;
}
quint8 GetTargetMinorRevision()
{
    return state().minorRevision;
}
void SetTargetVendorCode(quint16 code)
{
    state().vendorCode = code;
}
void SetTargetProductType(quint16 type)
{
    state().productType = type;
}
void SetTargetProductCode(quint16 code)
{
    state().productCode = code;
}
void SetTargetMajorRevision(quint8 revision)
{
    state().majorRevision = revision;
}
void SetTargetMinorRevision(quint8 revision)
{
    state().minorRevision = revision;
}

QString GetLibraryRootKey()
{
    return state().libraryRootKey;
}
void SetLibraryRootKey(const QString& key)
{
    state().libraryRootKey = key;
}

void SetProtocolDescription(CAppParamGroup* description)
{
    // Takes ownership, so the group must come from new and must not be the one already held, which
    // would be freed while still stored. Null just empties the holder.
    state().protocolDescription.reset(description);
}

CAppParamGroup* GetProtocolDescription()
{
    // The pointer is lent, not handed over: it is valid until the next set, reset or release, and
    // the caller must not delete it.
    return state().protocolDescription.get();
}

void SetDisplayOption(CAppParamGroup* options)
{
    // The holder is changed before the null test, so a caller that catches the exception finds
    // GetDisplayOption returning null and the old options gone.
    state().displayOptions.reset(options);
    if (!options)
        throw CAppException(QStringLiteral("baseglobalentry"), __LINE__, ProtocolString(kBadPointerText));
}

CAppParamGroup* GetDisplayOption()
{
    return state().displayOptions.get();
}

void SetRememberedParam(CAppParam* param)
{
    // Only the address is kept; whoever deletes the parameter has to clear or replace it here
    // first.
    state().rememberedParam = param;
}
CAppParam* GetRememberedParam()
{
    return state().rememberedParam;
}
void SetRememberedTree(CTreeCtrlInterface* tree)
{
    state().rememberedTree = tree;
}
CTreeCtrlInterface* GetRememberedTree()
{
    return state().rememberedTree;
}

void SetResetOptionsHooks(void (*network)(), void (*configuration)())
{
    // Both hooks are replaced together, so registering one alone means passing the other again, or
    // null to drop it.
    state().resetNetworkOptions = network;
    state().resetConfigurationOptions = configuration;
}
