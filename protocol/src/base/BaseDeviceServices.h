#pragma once
// Services over the configuration that the library's parts share: devices
// collected in number order, the target's identity from the hardware
// record, the test switch of custom.ini, the deletion of a channel's files
// and the value helpers of parameters.

#include "CAppParam.h"
#include "CAppParamGroup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <type_traits>

// Inserts the child groups of the group that carry an unsigned "NEXILANE
// NUMBER" into the list in ascending number (equal numbers keep the group's
// order); with three empty aliases every child is taken, else only those of
// one of the aliases. The list is not emptied first.
void CollectDevicesByNumber(QList<CAppParamGroup*>& list, CAppParamGroup* group, const QString& alias1,
                            const QString& alias2, const QString& alias3);

// Reads vendor code, product type, product code and both revisions from the
// hardware record; a value outside its range keeps the previous one.
// Nothing happens without a root or a hardware record.
void ReadTargetIdentity(CAppParamGroup* root);

// A NoTest value of 1 in section Test of custom.ini (the stored-data
// folder's Config folder) sets the no-test flag and tells the host.
void ReadCustomIni();

// Deletes, in the configuration folder, the file each pattern names once
// formatted with board and channel; a file that cannot be deleted is passed
// over.
void DeleteConfigFiles(quint32 board, quint32 channel, const QStringList& patterns);

// Called when a device node enters the configuration tree.
void OnConfigNodeAdded(CAppParamGroup* group);

// The group that holds the parameter; null or a parameter without a group
// raises "Bad pointer".
CAppParamGroup* ParentOfValue(CAppParam* param);

// The parameter's own value, for a byte, a 32-bit number or a text.
// The value is reached through the parameter's group; a parameter without
// one raises "Bad pointer".
template <typename T> void GetParamValue(CAppParam* param, T& out)
{
    static_assert(std::is_same_v<T, quint8> || std::is_same_v<T, quint32> || std::is_same_v<T, qint32> ||
                  std::is_same_v<T, QString>);
    ParentOfValue(param)->GetValue(param->GetKey(), out);
}

// The parameter's value (its variant) as a signed 32-bit number; a value
// that does not convert raises the conversion's exception.
void GetParamInt(CAppParam* param, qint32* out);
// The parameter at the path read through GetParamInt: 1, or 0 with out
// untouched when no parameter has that path. A lookup that meets a child of
// an unexpected class raises.
int GetIntByKey(CAppParamGroup* group, const QString& path, qint32* out);

// Stores the 8-bit text (in the system's code page, as EDS files and the
// library list hold their texts) into the parameter as a text value,
// through the parameter's own SetVariant; a parameter without a group
// raises "Bad pointer".
void SetParamText(CAppParam* param, const QByteArray& text);
// The parameter at the path set through SetParamText: 1, or 0 when no
// parameter has that path.
int SetTextByKey(CAppParamGroup* group, const QString& path, const QByteArray& text);

// Writes the parameter's own value, from a signed 32-bit number or a text.
template <typename T> void SetParamValue(CAppParam* param, const T& value)
{
    static_assert(std::is_same_v<T, qint32> || std::is_same_v<T, QString>);
    ParentOfValue(param)->SetValue(param->GetKey(), value);
}
