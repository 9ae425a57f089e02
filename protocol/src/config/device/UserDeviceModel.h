#pragma once
// The device model built from a node's EDS: devices, chassis and modules
// analysed from the device library, their configured and displayed
// connections, the module slots of a chassis, and the loading and stripping
// of the EDS data around each use of it.

#include <QString>
#include <QStringList>

class CAppParam;
class CAppParamGroup;
class CUserParamConnection;
class CUserParamProx;
class CUserParamString;
// The slot list of the chassis page (a table there, a fake in tests).
class ISlotListView;
struct QRNXML_ELEMENT;

// --- Building a node from its EDS ---------------------------------------

// Analyses the node's EDS file into the node, keeps its name, resolves the
// proxied entries from the other node (the device itself, or the device
// holding the chassis of a module), adds a module's rack-optimization
// connection and restores the saved parameter values. 1 success, 0 failure.
int BuildNodeFromEds(CAppParamGroup* node, CAppParamGroup* other, int withParams = 1);
void ResolveProxyEntries(CAppParamGroup* node, CAppParamGroup* other, int withParams);
void CopyProxyConnectionFields(CUserParamConnection* proxy, CUserParamConnection* proxied);
void BuildProxiedAssembly(CUserParamProx* proxy, CUserParamProx* proxied, CAppParamGroup* assemblies);
void BuildProxiedParam(CUserParamProx* proxy, CUserParamProx* proxied, CAppParamGroup* params,
                       CAppParamGroup* otherParams);
CAppParam* ApplyProxyEnum(CUserParamProx* enumeration, CAppParam* param, CAppParamGroup* params);
int AddModuleRackOptConnection(CAppParamGroup* module);
// The module's entry of the library's rack-optimization list gives the
// rack setting (its value: "I", "O" or "IO").
void CloneRackOptModuleConnection(CUserParamConnection* connection, CAppParam* moduleEntry,
                                  CAppParamGroup* connections);
void BackupOrRestoreParams(CAppParamGroup* node);

// --- Configured connections -----------------------------------------------

CAppParamGroup* CreateDisplayConnection(CAppParamGroup* owner, CAppParamGroup* node,
                                        CUserParamConnection* configured);
CAppParamGroup* ConfigureConnection(CUserParamConnection* connection, CAppParamGroup* node,
                                    CAppParamGroup* configuredGroup, CAppParamGroup* owner);
CAppParamGroup* AddDefaultConnection(CAppParamGroup* device, int rackOptimization);
void AddModuleDefaultConnection(CAppParamGroup* module, CAppParamGroup* device);

// --- Chassis, modules and slots -------------------------------------------

CAppParamGroup* AddChassisModule(const QString& name, const QString& fileName, int slot,
                                 CAppParamGroup* chassis);
// Removes the module group, found among the chassis's children (never
// followed blindly), with everything below it; nothing for a group the
// chassis does not hold.
void RemoveChassisModule(CAppParamGroup* chassis, CAppParamGroup* module);
void PlaceModuleInSlots(QRNXML_ELEMENT* element, int first, int width, CAppParamGroup* chassis,
                        ISlotListView* list);
void BuildDisplaySlotEnum(const QString& chassisFileName, CAppParamGroup* device, QStringList& texts,
                          int& slotCount);
void GetSlotOccupantText(CAppParamGroup* module, QString& text);
void GetAdapterSlotText(QString& text, CAppParamGroup* device);
int GetLastRackOptModuleSlot(CAppParamGroup* device);

// --- Loading and stripping the EDS data -----------------------------------

// 1 when the device and the modules of its chassis are built, 0 when a
// build failed (what was built stays loaded; the caller unloads it).
int LoadDeviceEdsData(CAppParamGroup* device);
// Mode 2 (a cancelled edit, or a caller that only read the data) drops the
// edited parameter values; any other mode keeps them as "ParamsSaved".
int UnloadDeviceEdsData(CAppParamGroup* device, int mode);
void RemoveEdsSections(CAppParamGroup* keywords, CAppParamGroup* node, int mode);
