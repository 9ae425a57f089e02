// Binding of a protocol library and the calls of its exports.

#include "CAccessDLL.h"

#include "ConsoleStrings.h"
#include "ProtocolBindingHost.h"

#include "CAppFormat.h"
#include "CAppHostInterface.h"

// Binds a protocol library at run time and forwards calls to its exports. Init loads the library,
// stores the export addresses in m_functions and then makes the first calls through them. The row
// constants index both DllExportTable and m_functions, so constants and table must keep the same
// order. Each wrapper hands its row, the export's type and the arguments to CallOne or CallResult,
// while IsAvailable tells whether a row can be called and which message the user gets if not.
#define KORVO_EXPORT_TYPE(name) decltype(&::name)

namespace {
constexpr unsigned kNotLoadedId = 2024;
constexpr unsigned kAccessFunctionNotFoundId = 32119;
constexpr unsigned kInitFailedId = 33037;
} // namespace

// The steps build on each other: the library must be loaded before addresses can be resolved, and
// the addresses must be stored before InitDLL and the later wrappers can use them. Returns 1 only
// when loading, resolving and InitDLL have all succeeded; the results of the expert mode and
// protocol calls are not looked at.
int CAccessDLL::Init(bool showMessages)
{
    kel::detail::WaitCursor wait;
    if (!Load(showMessages))
        return 0;
    for (int row = 0; row < kDllExportCount; ++row) {
        const st_dll_export& entry = DllExportTable[row];
        // Rows of kind 2 are not looked up, and IsAvailable answers 0 for them without a message.
        if (entry.kind == 2)
            continue;
        if (!Resolve(entry.name, &m_functions[row], entry.required != 0)) {
            // Rows before the failing one already hold addresses; clearing them all avoids a
            // half-filled table.
            ForgetAddresses();
            return 0;
        }
    }
    if (!InitDLL(m_host.messageSink(), m_host.developerMode())) {
        m_host.showMessage(ConsoleString(kInitFailedId), ConsoleMessageIcon::Error);
        return 0;
    }
    UserConfigSetExpertMode(m_host.expertMode());
    m_host.clearLibraryTree();
    const QString key = m_host.currentProtocolKey();
    // The protocol number is what follows the first underscore: "AB_12" gives 12. Without an
    // underscore indexOf returns -1, so the whole key is parsed, and text that is no number gives
    // 0.
    EquipListSetProtocol(key.mid(key.indexOf(QLatin1Char('_')) + 1).toUInt());
    return 1;
}

// Fills the one row that DeleteChannelConfig uses and leaves the others as they are. It neither
// loads the library nor calls InitDLL, so the library must be loaded beforehand.
int CAccessDLL::ResolveDeleteOnly()
{
    return Resolve(DllExportTable[kDeleteChannelConfig].name, &m_functions[kDeleteChannelConfig], true);
}

void CAccessDLL::ForgetAddresses()
{
    // The loop variable is a reference to the pointer; a copy would leave the table unchanged. The
    // library itself stays loaded.
    for (void*& function : m_functions)
        function = nullptr;
}

// Answers 1 only for a row with a stored address. A missing optional export gives a silent 0, so
// callers can probe for it, while a missing required one is reported by name.
int CAccessDLL::IsAvailable(int row)
{
    // The range is checked before the row indexes the table; a bad row gets the same message as a
    // library that is not loaded.
    if (row < 0 || row >= kDllExportCount || !IsLoaded()) {
        m_host.showMessage(CAppFormat::Format(ConsoleString(kNotLoadedId), {GetFileName()}),
                           ConsoleMessageIcon::None);
        return 0;
    }
    const st_dll_export& entry = DllExportTable[row];
    if (entry.kind == 2)
        return 0;
    if (m_functions[row])
        return 1;
    if (!entry.required)
        return 0;
    m_host.showMessage(
        CAppFormat::Format(ConsoleString(kAccessFunctionNotFoundId), {entry.name, GetFileName()}),
        ConsoleMessageIcon::Error);
    return 0;
}

int CAccessDLL::EquipListInit(CTreeCtrlInterface* tree)
{
    // KORVO_EXPORT_TYPE takes the pointer type from the export's global declaration. Its "::" is
    // needed because the plain name would find this member function instead, and decltype does not
    // evaluate its operand, so no link to the library arises.
    return CallOne<KORVO_EXPORT_TYPE(EquipListInit)>(kEquipListInit, tree);
}

int CAccessDLL::EquipListRefresh()
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListRefresh)>(kEquipListRefresh);
}

int CAccessDLL::EquipListGetFilter(char16_t (*names)[kFilterNameLength], int* values, int* current)
{
    // The two-dimensional array goes over as a pointer to its first character, with the row length
    // and row count beside it; name i starts at i * kFilterNameLength. The parameter type fixes
    // only the row length, so the caller must provide kFilterNameCount rows.
    return CallOne<KORVO_EXPORT_TYPE(EquipListGetFilter)>(kEquipListGetFilter, names[0], kFilterNameLength,
                                                          kFilterNameCount, values, current);
}

int CAccessDLL::EquipListSetFilter(unsigned index)
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListSetFilter)>(kEquipListSetFilter, index);
}

int CAccessDLL::EquipListAddEquipment(const char16_t* path)
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListAddEquipment)>(kEquipListAddEquipment, path);
}

int CAccessDLL::EquipListRemoveEquipment()
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListRemoveEquipment)>(kEquipListRemoveEquipment);
}

int CAccessDLL::EquipListSupportedCommand(int (&flags)[kEquipListCommandCount])
{
    // The reference parameter makes the compiler insist on exactly kEquipListCommandCount flags;
    // the export receives a bare pointer without a length.
    return CallOne<KORVO_EXPORT_TYPE(EquipListSupportedCommand)>(kEquipListSupportedCommand, flags);
}

int CAccessDLL::EquipListGetFileFilterBoxString(char16_t (&text)[kFileFilterCapacity])
{
    // The capacity counts char16_t elements, not bytes.
    return CallOne<KORVO_EXPORT_TYPE(EquipListGetFileFilterBoxString)>(kEquipListGetFileFilterBoxString, text,
                                                                       kFileFilterCapacity);
}

int CAccessDLL::UserConfigSave()
{
    return CallResult<KORVO_EXPORT_TYPE(UserConfigSave)>(kUserConfigSave);
}

int CAccessDLL::UserConfigClose()
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigClose)>(kUserConfigClose);
}

int CAccessDLL::UserConfigOpen(int board, int channel, int boardType, CTreeCtrlInterface* tree,
                               CInterfaceTag* items)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigOpen)>(kUserConfigOpen, board, channel, boardType, tree,
                                                      items);
}

int CAccessDLL::UserConfigOnCommand(unsigned id)
{
    // The output view is invalidated only after a nonzero result; a command that yields 0 leaves
    // it as it was.
    if (!CallOne<KORVO_EXPORT_TYPE(UserConfigOnCommand)>(kUserConfigOnCommand, id))
        return 0;
    m_host.invalidateOutputView();
    return 1;
}

int CAccessDLL::UserConfigOnSupportedCommand(unsigned id, int* enabled)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigOnSupportedCommand)>(kUserConfigOnSupportedCommand, id,
                                                                    enabled);
}

int CAccessDLL::UserConfigDropFromEquipList(int value)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigDropFromEquipList)>(kUserConfigDropFromEquipList, value);
}

int CAccessDLL::EquipListCopy(int value)
{
    // The export takes two further arguments, which are always 0 here.
    return CallOne<KORVO_EXPORT_TYPE(EquipListCopy)>(kEquipListCopy, value, 0, 0);
}

int CAccessDLL::UserConfigGetTreeImage(HTREEITEM item, int* image)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigGetTreeImage)>(kUserConfigGetTreeImage, item, image);
}

int CAccessDLL::UserConfigGetTreeString(HTREEITEM item, char16_t (&text)[kTreeLabelCapacity])
{
    // The text is written into the caller's own array, whose size the reference parameter ties to
    // the capacity passed along.
    return CallOne<KORVO_EXPORT_TYPE(UserConfigGetTreeString)>(kUserConfigGetTreeString, item, text,
                                                               kTreeLabelCapacity);
}

int CAccessDLL::UserConfigWriteChannelLSTFile(QIODevice* file)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigWriteChannelLSTFile)>(kUserConfigWriteChannelLSTFile, file);
}

int CAccessDLL::UserConfigIsModified()
{
    return CallResult<KORVO_EXPORT_TYPE(UserConfigIsModified)>(kUserConfigIsModified);
}

int CAccessDLL::EquipListOnProperty()
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListOnProperty)>(kEquipListOnProperty);
}

int CAccessDLL::NetConfigGetNetwork(quint16 value)
{
    (void)value;
    // The export takes no argument, so value has no effect on the result.
    return CallOne<KORVO_EXPORT_TYPE(NetConfigGetNetwork)>(kNetConfigGetNetwork);
}

int CAccessDLL::NetConfigInit(CTreeCtrlInterface* tree)
{
    return CallOne<KORVO_EXPORT_TYPE(NetConfigInit)>(kNetConfigInit, tree);
}

int CAccessDLL::NetConfigRefresh()
{
    return CallOne<KORVO_EXPORT_TYPE(NetConfigRefresh)>(kNetConfigRefresh);
}

int CAccessDLL::NetConfigSupportedCommand(int (&flags)[kNetConfigCommandCount])
{
    // As with the equipment list, the array size is fixed by the parameter type because the export
    // is given no length.
    return CallOne<KORVO_EXPORT_TYPE(NetConfigSupportedCommand)>(kNetConfigSupportedCommand, flags);
}

int CAccessDLL::InitDLL(COutputInfoInterface* sink, int developer)
{
    // Init calls this once the table is filled, and a result of 0 makes Init fail.
    return CallResult<KORVO_EXPORT_TYPE(InitDLL)>(kInitDLL, sink, developer);
}

int CAccessDLL::NetConfigImport()
{
    return CallOne<KORVO_EXPORT_TYPE(NetConfigImport)>(kNetConfigImport);
}

int CAccessDLL::NetConfigOnProperty()
{
    return CallOne<KORVO_EXPORT_TYPE(NetConfigOnProperty)>(kNetConfigOnProperty);
}

int CAccessDLL::NetConfigCopy(int value)
{
    return CallOne<KORVO_EXPORT_TYPE(NetConfigCopy)>(kNetConfigCopy, value);
}

int CAccessDLL::UserConfigDropFromOnLineList(int value)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigDropFromOnLineList)>(kUserConfigDropFromOnLineList, value);
}

int CAccessDLL::NetConfigOnLine()
{
    return CallOne<KORVO_EXPORT_TYPE(NetConfigOnLine)>(kNetConfigOnLine);
}

int CAccessDLL::UserConfigSetExpertMode(int expert)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigSetExpertMode)>(kUserConfigSetExpertMode, expert);
}

int CAccessDLL::EquipListSetProtocol(unsigned protocol)
{
    // Init passes the number parsed from the current protocol key.
    return CallOne<KORVO_EXPORT_TYPE(EquipListSetProtocol)>(kEquipListSetProtocol, protocol);
}

int CAccessDLL::UserConfigSetInfo(ST_CONFIG_INFO* info)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigSetInfo)>(kUserConfigSetInfo, info);
}

int CAccessDLL::DeleteChannelConfig(unsigned board, unsigned channel, int value)
{
    (void)value;
    // Only board and channel reach the export; value is dropped. Its row can be filled by Init or
    // by ResolveDeleteOnly alone.
    return CallOne<KORVO_EXPORT_TYPE(DeleteChannelConfig)>(kDeleteChannelConfig, board, channel);
}

int CAccessDLL::EquipListCustomAdd()
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListCustomAdd)>(kEquipListCustomAdd);
}

int CAccessDLL::EquipListShowCombo(CComboBoxInterface* combo)
{
    // A result of 0 hides the combo box, so a box left visible by an earlier protocol does not
    // linger. A null combo is passed on to the call but skipped when hiding.
    if (CallOne<KORVO_EXPORT_TYPE(EquipListShowCombo)>(kEquipListShowCombo, combo))
        return 1;
    if (combo)
        combo->ShowWindow(false);
    return 0;
}

int CAccessDLL::EquipListComboChanged(CComboBoxInterface* combo)
{
    return CallOne<KORVO_EXPORT_TYPE(EquipListComboChanged)>(kEquipListComboChanged, combo);
}

int CAccessDLL::UserConfigGetROModule(const char* deviceKey, QList<void*>* modules, int* isRackOptimised)
{
    // The answers come back through modules and isRackOptimised, which the caller owns.
    return CallResult<KORVO_EXPORT_TYPE(UserConfigGetROModule)>(kUserConfigGetROModule, deviceKey, modules,
                                                                isRackOptimised);
}

int CAccessDLL::UserConfigIsROTS()
{
    return CallResult<KORVO_EXPORT_TYPE(UserConfigIsROTS)>(kUserConfigIsROTS);
}

int CAccessDLL::UserConfigOnDiag(int on)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigOnDiag)>(kUserConfigOnDiag, on);
}

int CAccessDLL::UserConfigUpdateIP(const quint8* address)
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigUpdateIP)>(kUserConfigUpdateIP, address);
}

int CAccessDLL::NetChooseAdapter()
{
    return CallOne<KORVO_EXPORT_TYPE(NetChooseAdapter)>(kNetChooseAdapter);
}

int CAccessDLL::UpdateEDSFile()
{
    return CallResult<KORVO_EXPORT_TYPE(UpdateEDSFile)>(kUpdateEDSFile);
}

int CAccessDLL::UserConfigOnDiagRun()
{
    return CallResult<KORVO_EXPORT_TYPE(UserConfigOnDiagRun)>(kUserConfigOnDiagRun);
}

int CAccessDLL::UserConfigOnDiagIdle()
{
    return CallResult<KORVO_EXPORT_TYPE(UserConfigOnDiagIdle)>(kUserConfigOnDiagIdle);
}

int CAccessDLL::UserConfigOrvaDisplayTopicDlg()
{
    return CallOne<KORVO_EXPORT_TYPE(UserConfigOrvaDisplayTopicDlg)>(kUserConfigOrvaDisplayTopicDlg);
}
