#pragma once
// The exports of the protocol library, declared once for both sides: the
// library defines them, the console binds them by name and calls them
// through pointers of these very types. Texts are UTF-16; every buffer the
// console lends carries its capacity in characters, the terminating zero
// included, and the library writes no further.

#include "KorvoProtocol.h"

#include <QList>
#include <QtGlobal>

#include <type_traits>

class QIODevice;

#define KORVO_PROTOCOL_API __attribute__((visibility("default")))

// The console's room for the texts it asks for.
inline constexpr int kTreeLabelCapacity = 300;
inline constexpr int kFileFilterCapacity = 100;
inline constexpr int kFilterNameCount = 10;
inline constexpr int kFilterNameLength = 50;
inline constexpr int kEquipListCommandCount = 6;
inline constexpr int kNetConfigCommandCount = 5;

extern "C" {
KORVO_PROTOCOL_API void EquipListInit(CTreeCtrlInterface* tree);
KORVO_PROTOCOL_API void EquipListRefresh();
// names: nameCount entries of nameLength characters each; the entry after
// the last option is left empty.
KORVO_PROTOCOL_API void EquipListGetFilter(char16_t* names, int nameLength, int nameCount, int* values,
                                           int* current);
KORVO_PROTOCOL_API void EquipListSetFilter(unsigned index);
KORVO_PROTOCOL_API int EquipListAddEquipment(const char16_t* path);
KORVO_PROTOCOL_API void EquipListRemoveEquipment();
KORVO_PROTOCOL_API void EquipListSupportedCommand(int* flags);
KORVO_PROTOCOL_API void EquipListGetFileFilterBoxString(char16_t* text, int capacity);
KORVO_PROTOCOL_API int UserConfigSave();
KORVO_PROTOCOL_API void UserConfigClose();
KORVO_PROTOCOL_API int UserConfigOpen(int board, int channel, int boardType, CTreeCtrlInterface* tree,
                                      CInterfaceTag* items);
KORVO_PROTOCOL_API void UserConfigOnCommand(unsigned id);
KORVO_PROTOCOL_API void UserConfigOnSupportedCommand(unsigned id, int* enabled);
KORVO_PROTOCOL_API void UserConfigDropFromEquipList(int value);
KORVO_PROTOCOL_API void EquipListCopy(int value, int unused1, int unused2);
KORVO_PROTOCOL_API void UserConfigGetTreeImage(HTREEITEM item, int* image);
KORVO_PROTOCOL_API void UserConfigGetTreeString(HTREEITEM item, char16_t* text, int capacity);
KORVO_PROTOCOL_API void UserConfigWriteChannelLSTFile(QIODevice* file);
KORVO_PROTOCOL_API int UserConfigIsModified();
KORVO_PROTOCOL_API void EquipListOnProperty();
KORVO_PROTOCOL_API void NetConfigGetNetwork();
KORVO_PROTOCOL_API void NetConfigInit(CTreeCtrlInterface* tree);
KORVO_PROTOCOL_API void NetConfigRefresh();
KORVO_PROTOCOL_API void NetConfigSupportedCommand(int* flags);
KORVO_PROTOCOL_API int InitDLL(COutputInfoInterface* sink, int developer);
KORVO_PROTOCOL_API void NetConfigImport();
KORVO_PROTOCOL_API void NetConfigOnProperty();
KORVO_PROTOCOL_API void NetConfigCopy(int value);
KORVO_PROTOCOL_API void UserConfigDropFromOnLineList(int value);
KORVO_PROTOCOL_API void NetConfigOnLine();
KORVO_PROTOCOL_API void UserConfigSetExpertMode(int expert);
KORVO_PROTOCOL_API void UserConfigSetTDRemoteFlag(int flag);
KORVO_PROTOCOL_API int EquipListSetProtocol(unsigned protocol);
KORVO_PROTOCOL_API int EquipListCopyMulti(int value);
KORVO_PROTOCOL_API void UserConfigSetInfo(ST_CONFIG_INFO* info);
KORVO_PROTOCOL_API void DeleteChannelConfig(unsigned board, unsigned channel);
KORVO_PROTOCOL_API int UserConfigSetInterfaceNxParam(CInterfaceNxParam* parameters);
KORVO_PROTOCOL_API void EquipListCustomAdd();
KORVO_PROTOCOL_API void EquipListShowCombo(CComboBoxInterface* combo);
KORVO_PROTOCOL_API void EquipListComboChanged(CComboBoxInterface* combo);
// deviceKey: 8-bit text "hEquip %d"; modules: the list of the device's
// rack-optimised module records.
KORVO_PROTOCOL_API int UserConfigGetROModule(const char* deviceKey, QList<void*>* modules,
                                             int* isRackOptimised);
KORVO_PROTOCOL_API int UserConfigIsROTS();
KORVO_PROTOCOL_API int UserConfigOnDiag(int on);
KORVO_PROTOCOL_API int UserConfigUpdateIP(const quint8* address);
KORVO_PROTOCOL_API void NetChooseAdapter();
KORVO_PROTOCOL_API int UpdateEDSFile();
KORVO_PROTOCOL_API int UserConfigOnDiagRun();
KORVO_PROTOCOL_API int UserConfigOnDiagIdle();
KORVO_PROTOCOL_API void UserConfigOrvaDisplayTopicDlg();
}

static_assert(std::is_same_v<decltype(&::InitDLL), PFN_InitDLL>);
