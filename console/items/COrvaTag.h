#pragma once
// The console's default item interface: it keeps nothing, so every
// declaration is accepted and forgotten, every name and check is answered
// yes without a word written back, and loading and saving succeed.

#include "KorvoProtocol.h"

class COrvaTag final : public CInterfaceTag
{
public:
    void DeclareDevice(HTREEITEM, int, int, int, int) override {}
    void DeclareModule(const QString&, int, const QString&, int, int) override {}
    void EndDeclaration() override {}
    int InsertItem(const QString&, const ST_ITEM_DESC*, const QString&) override { return 0; }
    void RenameModule(const QString&, int) override {}
    int SetDeviceName(HTREEITEM, QString&) override { return 1; }
    int GetDeviceName(HTREEITEM, QString*) override { return 1; }
    void GetDefaultDeviceName(QString*, int) override {}
    int CheckDeviceName(HTREEITEM, QString&) override { return 1; }
    int CheckItemRoot(QString&) override { return 1; }
    int GetModuleName(HTREEITEM, const QString&, QString*) override { return 1; }
    void RemoveModuleItems() override {}
    void RemoveDevice(QString) override {}
    int SaveItems() override { return 1; }
    void SetTreeCtrl(CTreeCtrlInterface*) override {}
    int CheckName(QString, int, int) override { return 1; }
    int IsDeviceNameUsed(int, const QString&) override { return 1; }
    int LoadItems() override { return 1; }
};
