#pragma once
// Queries on the device nodes of the configuration and of the device
// library: the kind of an EDS field text, the group a reference points to,
// the parameters a connection path names, rack-optimization adapters,
// generic-device flags, the configured connection behind a displayed one,
// slots and display names, library file names and checks, fixed texts.

// The rack-optimization adapter family and the slot count are the entry
// layer's (GetRackOptAdapterFamily, GetDisplaySlotCount).
#include "BaseEdsServices.h"

#include <QList>
#include <QString>

class CAppParam;
class CAppParamGroup;
class CUserParamConnection;

// 0 empty, 2 parameter, 3 assembly, 5 variant, 4 byte list, 6 external id,
// 7 slot mask, 8 rack size, 1 constant (first match, on the trimmed and
// upper-cased text).
quint8 ClassifyFieldKind(const QString& text);

// The group of the key that a reference of the parameter points to: a
// "Proxy" reference (not "579_") is rewritten to "Proxied" in the text and
// looked up in the device node; otherwise the parameter's own node, or for
// a proxy's parameter the proxy node (kind bit 0x80) or the device node.
CAppParamGroup* GetReferencedGroup(quint8 kind, const QString& groupKey, QString& reference, CAppParam* param,
                                   CAppParam* device, CAppParam* proxy);

// Every parameter that the connection's path names after the token.
void CollectPathTokenRefs(const QString& token, CUserParamConnection* connection, CAppParam* device,
                          CAppParam* proxy, QList<CAppParam*>& params);
// The same over " [Param", " Param", " ProxyParam", " 579_Param", " 243_Param".
void CollectPathParamRefs(CUserParamConnection* connection, CAppParam* device, CAppParam* proxy,
                          QList<CAppParam*>& params);

void SetRackOptConnectionHelp(CAppParam* param);

int IsGenericDevice(CAppParam* device);
int IsAdvanceGenericDevice(CAppParam* device);
int IsGenericDisplayAll(CAppParam* device);

int GetConnType(CAppParamGroup* displayed);
CUserParamConnection* FindConfiguredConnection(CAppParamGroup* displayed);
quint16 GetConfiguredConnectionKind(CAppParam* node);
// 1 and the real-time transfer format of one direction (1 output), else 0.
int GetRealTimeFormat(CUserParamConnection* connection, CAppParamGroup* displayed, int output, quint8& format,
                      CAppParam* device = nullptr);

void GetModuleSlotIndex(CAppParam* device, CAppParam* module, int& index);
// The text of entry slot of the device's DISPLAY_SLOT (empty without it);
// a module's is that of its INDEX_SLOT in its device (empty without it).
void GetDisplaySlotText(QString& text, CAppParamGroup* device, int slot);
void GetModuleSlotText(QString& text, CAppParamGroup* module);
int IsSameEdsFile(CAppParam* first, CAppParam* second);
void GetNodeDisplayName(CAppParam* node, QString& text);
void FillCatalogFromDevice(CAppParam* node);

// "%04X%04X%04X%02X%02X.eds".
void FormatEdsFileName(QString& text, quint32 vendor, quint32 productType, quint32 productCode, quint32 major,
                       quint32 minor);
// 1 when the device-library folder holds a readable file of the name;
// else 0 after a message box (an error box for a required file). Only a
// plain file name is taken: a separator, ".." or an absolute path cannot
// be opened.
int LibraryFileExists(const QString& name);
int CheckRequiredLibraryFile(const QString& name);

void ClassifyStatusParams(int& others, int& status, CAppParamGroup* group);

void GetEmptyText(QString& text);
void GetUnknownChassisText(QString& text);
void FormatUnknownModuleText(QString& text, const QString& externalId);
