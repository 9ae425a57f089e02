#pragma once
// The keys every device of a configuration carries beside its EtherNet/IP
// parameters (type, number, name, the two host values), the free device
// numbers, the extended keys handed to the host, the device-count limits
// and the sizes of a device's rack-optimised connection.

#include "KorvoProtocol.h"

#include <QByteArray>
#include <QString>

class CAppParam;
class CAppParamGroup;

// The number a device without one carries.
inline constexpr quint32 kNoDeviceNumber = 0x10000;
inline constexpr quint32 kDefaultDeviceLimit = 64;

// 1 server ("EQUIP_SERVER"), 2 client ("EQUIP_CLIENT"), else 0; a parameter
// that is not a group gives 0.
int ReadEquipType(CAppParam* param);
// The same; a null parameter raises "Bad pointer".
int GetEquipType(CAppParam* param);
// A device without the key raises "GetNexilaneNumber error".
quint32 GetNexilaneNumber(CAppParam* device);
int IsTopicValid(CAppParam* device);

// The usage of the numbers of the device's key among the devices of the
// same type: 1 when a number is free. A range whose maximum lies below its
// minimum or beyond the device numbers has no free number.
int BuildNumberUsageMap(CAppParam* device, const QString& key, quint32& minimum, QByteArray& map);
// Raises "key not found" when no number is free.
quint32 GetFreeNexilaneNumber(CAppParam* device);
int IsNexilaneNumberFree(CAppParam* device, quint32 number);

void LoadExtended(CAppParam* device, CAppParam* source);
void SaveExtended(CAppParam* device, CAppParam* source);

// The host's store of device values (none unless a host gives one).
void SetInterfaceNxParam(CInterfaceNxParam* parameters);
CInterfaceNxParam* GetInterfaceNxParam();
int NxParamSetText(int type, quint32 number, qint16 hostNumber, const QString& key, const QString& text);
int NxParamSetNumber(int type, quint32 number, qint16 hostNumber, const QString& key, quint32 value);
int NxParamGetText(int type, quint32 number, const QString& key, QString& text);
int NxParamGetNumber(int type, quint32 number, const QString& key, quint32& value);

int CanAddDevice(CAppParam* param);
unsigned CountDevices();
int CheckSaveLimit(quint32 count, int saving);
// The module sets no limit of its own on local slaves: always 1.
int CheckMaxLocalSlaves(int saving);

void GetRackConnectionSizes(CAppParam* device, quint32& input, quint32& output);
void RefreshRackConnectionSizes(CAppParam* device);
