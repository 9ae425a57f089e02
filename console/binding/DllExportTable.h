#pragma once
// The exports of a protocol library that the console binds, in binding
// order. Kind 0 and 1 rows are resolved when the library is bound, kind 2
// rows never; a required row that cannot be resolved makes the binding fail.

#include <QtGlobal>

struct st_dll_export
{
    qint32 kind;
    qint32 required;
    const char* name;
};

enum DllExportRow : int {
    kEquipListInit,
    kEquipListRefresh,
    kEquipListGetFilter,
    kEquipListSetFilter,
    kEquipListAddEquipment,
    kEquipListRemoveEquipment,
    kEquipListSupportedCommand,
    kEquipListGetFileFilterBoxString,
    kUserConfigSave,
    kUserConfigClose,
    kUserConfigOpen,
    kUserConfigOnCommand,
    kUserConfigOnSupportedCommand,
    kUserConfigDropFromEquipList,
    kEquipListCopy,
    kUserConfigGetTreeImage,
    kUserConfigGetTreeString,
    kUserConfigWriteChannelLSTFile,
    kUserConfigIsModified,
    kEquipListOnProperty,
    kNetConfigGetNetwork,
    kNetConfigInit,
    kNetConfigRefresh,
    kNetConfigSupportedCommand,
    kInitDLL,
    kNetConfigImport,
    kNetConfigOnProperty,
    kNetConfigCopy,
    kUserConfigDropFromOnLineList,
    kNetConfigOnLine,
    kUserConfigSetExpertMode,
    kUserConfigSetTDRemoteFlag,
    kEquipListSetProtocol,
    kEquipListCopyMulti,
    kUserConfigSetInfo,
    kDeleteChannelConfig,
    kUserConfigSetInterfaceNxParam,
    kEquipListCustomAdd,
    kEquipListShowCombo,
    kEquipListComboChanged,
    kUserConfigGetROModule,
    kUserConfigIsROTS,
    kUserConfigOnDiag,
    kUserConfigUpdateIP,
    kNetChooseAdapter,
    kUpdateEDSFile,
    kUserConfigOnDiagRun,
    kUserConfigOnDiagIdle,
    kUserConfigOrvaDisplayTopicDlg,
    kDllExportCount
};

extern const st_dll_export DllExportTable[kDllExportCount];
