#pragma once
// The bound protocol library: one address per row of the export table and
// one member per export. Every member checks that its export can be called
// and answers 0 when it cannot; the console never calls the library in any
// other way.

#include "CAccessDLLBase.h"
#include "DllExportTable.h"

#include "KorvoProtocolExports.h"

#include <utility>

class CAccessDLL : public CAccessDLLBase
{
public:
    using CAccessDLLBase::CAccessDLLBase;

    // Loads, resolves every row, starts the library: 1 on success.
    int Init(bool showMessages);
    int ResolveDeleteOnly();
    // Whether the row's export can be called (messages 2024, 32119).
    int IsAvailable(int row);

    int EquipListInit(CTreeCtrlInterface* tree);
    int EquipListRefresh();
    // names: kFilterNameCount entries of kFilterNameLength characters.
    int EquipListGetFilter(char16_t (*names)[kFilterNameLength], int* values, int* current);
    int EquipListSetFilter(unsigned index);
    int EquipListAddEquipment(const char16_t* path);
    int EquipListRemoveEquipment();
    int EquipListSupportedCommand(int (&flags)[kEquipListCommandCount]);
    int EquipListGetFileFilterBoxString(char16_t (&text)[kFileFilterCapacity]);
    int UserConfigSave();
    int UserConfigClose();
    int UserConfigOpen(int board, int channel, int boardType, CTreeCtrlInterface* tree, CInterfaceTag* items);
    int UserConfigOnCommand(unsigned id);
    int UserConfigOnSupportedCommand(unsigned id, int* enabled);
    int UserConfigDropFromEquipList(int value);
    int EquipListCopy(int value);
    int UserConfigGetTreeImage(HTREEITEM item, int* image);
    int UserConfigGetTreeString(HTREEITEM item, char16_t (&text)[kTreeLabelCapacity]);
    int UserConfigWriteChannelLSTFile(QIODevice* file);
    int UserConfigIsModified();
    int EquipListOnProperty();
    // The library takes no argument; the console's value is not passed on.
    int NetConfigGetNetwork(quint16 value);
    int NetConfigInit(CTreeCtrlInterface* tree);
    int NetConfigRefresh();
    int NetConfigSupportedCommand(int (&flags)[kNetConfigCommandCount]);
    int InitDLL(COutputInfoInterface* sink, int developer);
    int NetConfigImport();
    int NetConfigOnProperty();
    int NetConfigCopy(int value);
    int UserConfigDropFromOnLineList(int value);
    int NetConfigOnLine();
    int UserConfigSetExpertMode(int expert);
    int EquipListSetProtocol(unsigned protocol);
    int UserConfigSetInfo(ST_CONFIG_INFO* info);
    // The library deletes by board and channel; the value is not passed on.
    int DeleteChannelConfig(unsigned board, unsigned channel, int value);
    int EquipListCustomAdd();
    // Hides the combo box when the library offers no filter of its own.
    int EquipListShowCombo(CComboBoxInterface* combo);
    int EquipListComboChanged(CComboBoxInterface* combo);
    int UserConfigGetROModule(const char* deviceKey, QList<void*>* modules, int* isRackOptimised);
    int UserConfigIsROTS();
    int UserConfigOnDiag(int on);
    int UserConfigUpdateIP(const quint8* address);
    int NetChooseAdapter();
    int UpdateEDSFile();
    int UserConfigOnDiagRun();
    int UserConfigOnDiagIdle();
    int UserConfigOrvaDisplayTopicDlg();

private:
    // Calls the row's export when available: 1 (or, with the result, what
    // it answers), else 0.
    template <typename Fn, typename... Args> int CallOne(DllExportRow row, Args&&... args)
    {
        if (!IsAvailable(row))
            return 0;
        reinterpret_cast<Fn>(m_functions[row])(std::forward<Args>(args)...);
        return 1;
    }
    template <typename Fn, typename... Args> int CallResult(DllExportRow row, Args&&... args)
    {
        if (!IsAvailable(row))
            return 0;
        return reinterpret_cast<Fn>(m_functions[row])(std::forward<Args>(args)...);
    }

    void ForgetAddresses();

    void* m_functions[kDllExportCount] = {};
};
