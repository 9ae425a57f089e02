// A protocol library for the binding tests: every export notes its call in
// the process's journal (an environment variable the tests read), and the
// library notes its unloading. Build options leave exports out or make the
// start refuse.

#include "KorvoProtocolExports.h"

#include "CAppTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Appends "name:what;" to the variable, so entries stay in call order even when several libraries
// write to it. The old value is copied into a string before setenv, which may invalidate the
// pointer from getenv. The environment belongs to the process, so the journal is still readable
// after the library is gone.
void Note(const std::string& what)
{
    const char* journal = std::getenv("KORVO_TEST_JOURNAL");
    std::string text = journal ? journal : "";
    text += std::string(KORVO_TEST_NAME) + ":" + what + ";";
    setenv("KORVO_TEST_JOURNAL", text.c_str(), 1);
}

// The library's own texts: a prompt and tool tip of a device command.
const char* TestStringTable(unsigned id)
{
    // Prompt and tool tip share one string, split by the line feed. The literal lives in this
    // library, so the pointer is good just as long as the library stays loaded.
    return id == 20014 ? KORVO_TEST_NAME " goes online\nOnline " KORVO_TEST_NAME : nullptr;
}

// Chains the library's table and resource folder while it is loaded; one
// build forgets to take them back.
struct UnloadNote
{
    // Runs when the library is loaded, since g_unloadNote is a global object; its destructor runs
    // at unloading.
    UnloadNote()
    {
        Note("load");
        CAppTools::ChainModuleResources(&TestStringTable, QStringLiteral(KORVO_TEST_RESOURCES "/html"));
    }
    ~UnloadNote()
    {
#ifndef KORVO_TEST_KEEPS_CHAIN
        // Must name the same function that was chained. Left in place, the chain would keep a
        // pointer into a library that is no longer mapped.
        CAppTools::UnchainModuleResources(&TestStringTable);
#endif
        Note("unload");
    }
} g_unloadNote;

// Copies at most capacity - 1 units and always adds the terminator, so capacity must be at least
// 1. With capacity 8, "Devices" just fits: 7 letters and the zero.
void Fill(char16_t* text, int capacity, const std::u16string& value)
{
    const int length = std::min<int>(capacity - 1, static_cast<int>(value.size()));
    std::memcpy(text, value.data(), static_cast<std::size_t>(length) * sizeof(char16_t));
    text[length] = u'\0';
}

} // namespace

extern "C" {
void EquipListInit(CTreeCtrlInterface*)
{
    Note("EquipListInit");
}
// Exports with an empty body leave no trace in the journal; they are here so that the name can be
// resolved.
void EquipListRefresh() {}
// names is one block of fields, each nameLength units long, so the second name starts at names +
// nameLength. Two fields and two values are written whatever nameCount says, so the caller must
// offer room for both.
void EquipListGetFilter(char16_t* names, int nameLength, int nameCount, int* values, int* current)
{
    Note("EquipListGetFilter=" + std::to_string(nameLength) + "x" + std::to_string(nameCount));
    Fill(names, nameLength, u"Devices");
    // The second name fills its whole field: the console cuts it.
    std::fill(names + nameLength, names + 2 * nameLength, u'v');
    values[0] = 0;
    values[1] = 7;
    *current = 0;
}
void EquipListSetFilter(unsigned index)
{
    Note("EquipListSetFilter=" + std::to_string(index));
}
int EquipListAddEquipment(const char16_t*)
{
    return 0;
}
void EquipListRemoveEquipment() {}
void EquipListSupportedCommand(int* flags)
{
    // Each slot gets its own index, for example 3 in slot 3, so a shifted or swapped copy of the
    // flags shows up.
    for (int i = 0; i < kEquipListCommandCount; ++i)
        flags[i] = i;
}
void EquipListGetFileFilterBoxString(char16_t* text, int capacity)
{
    Note("EquipListGetFileFilterBoxString=" + std::to_string(capacity));
    // The text has 500 letters, so a capacity of 500 or less gets it cut to capacity - 1 letters.
    Fill(text, capacity, std::u16string(500, u'f'));
}
// 5 is neither 0 nor 1, so passing the result on and reducing it to yes or no give different
// numbers. UserConfigIsModified returns 7 to the same effect.
int UserConfigSave()
{
    return 5;
}
void UserConfigClose() {}
int UserConfigOpen(int, int, int, CTreeCtrlInterface*, CInterfaceTag*)
{
    return 0;
}
void UserConfigOnCommand(unsigned id)
{
    Note("UserConfigOnCommand=" + std::to_string(id));
}
void UserConfigOnSupportedCommand(unsigned, int* enabled)
{
    *enabled = 1;
}
void UserConfigDropFromEquipList(int) {}
void EquipListCopy(int, int, int) {}
void UserConfigGetTreeImage(HTREEITEM, int* image)
{
    *image = 3;
}
void UserConfigGetTreeString(HTREEITEM, char16_t* text, int capacity)
{
    Note("UserConfigGetTreeString=" + std::to_string(capacity));
    Fill(text, capacity, std::u16string(1000, u'x'));
}
void UserConfigWriteChannelLSTFile(QIODevice*) {}
int UserConfigIsModified()
{
    return 7;
}
void EquipListOnProperty() {}
void NetConfigGetNetwork()
{
    Note("NetConfigGetNetwork");
}
void NetConfigInit(CTreeCtrlInterface*) {}
void NetConfigRefresh() {}
void NetConfigSupportedCommand(int*) {}
// The call is noted before the build option decides the result, so a refused start is in the
// journal too. A sink and developer 0 give "InitDLL=1,0".
int InitDLL(COutputInfoInterface* sink, int developer)
{
    Note("InitDLL=" + std::to_string(sink != nullptr) + "," + std::to_string(developer));
#ifdef KORVO_TEST_INIT_FAILS
    return 0;
#else
    return 1;
#endif
}
void NetConfigImport() {}
void NetConfigOnProperty() {}
void NetConfigCopy(int) {}
void UserConfigDropFromOnLineList(int) {}
void NetConfigOnLine() {}
void UserConfigSetExpertMode(int expert)
{
    Note("UserConfigSetExpertMode=" + std::to_string(expert));
}
void UserConfigSetTDRemoteFlag(int) {}
int EquipListCopyMulti(int)
{
    return 0;
}
void DeleteChannelConfig(unsigned board, unsigned channel)
{
    Note("DeleteChannelConfig=" + std::to_string(board) + "," + std::to_string(channel));
}
void EquipListCustomAdd() {}
void EquipListComboChanged(CComboBoxInterface*) {}
int UserConfigGetROModule(const char*, QList<void*>*, int*)
{
    return 0;
}
int UserConfigIsROTS()
{
    return 0;
}
int UserConfigOnDiag(int)
{
    return 0;
}
int UserConfigUpdateIP(const quint8*)
{
    return 0;
}
int UpdateEDSFile()
{
    return 0;
}
int UserConfigOnDiagRun()
{
    return 0;
}
int UserConfigOnDiagIdle()
{
    return 0;
}
void UserConfigOrvaDisplayTopicDlg() {}
#ifndef KORVO_TEST_NO_ADAPTER
// Leaving this out at build time removes the symbol itself, so a lookup by name fails instead of
// finding an empty function.
void NetChooseAdapter() {}
#endif
#ifndef KORVO_TEST_NO_OPTIONAL
int EquipListSetProtocol(unsigned protocol)
{
    Note("EquipListSetProtocol=" + std::to_string(protocol));
    return 1;
}
void EquipListShowCombo(CComboBoxInterface* combo)
{
    Note("EquipListShowCombo");
    // The combo may be null; the call is noted in either case.
    if (combo)
        combo->ShowWindow(true);
}
void UserConfigSetInfo(ST_CONFIG_INFO*) {}
#endif
}
