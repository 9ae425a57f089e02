#pragma once
// One parameter of a device's "Params" group from each EDS Param entry: the
// class chosen by the data type, name, help, limits, default, unit and
// display flags, and the bits of a parameter's value that assembly data and
// variants put together.

#include "CAppVariant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CAppParam;
class CAppParamGroup;

// The entry (element 0 the keyword, 1 its number, 2 "=", then the EDS
// fields) becomes a parameter of the group under keyword + number. 1 when
// it was created and checked (warning 1 when the message holds a warning),
// 0 with the reason in the message.
int CreateParamFromEds(QStringList& fields, CAppParamGroup* group, QString& message, CAppParam*& param,
                       quint16& descriptor, int& warning);

// The value type of the entry's data type (8 for the byte-array kinds); a
// data type that is not a number is reported and read as UDINT (0xC8).
void GetEdsDataTypeInfo(const QStringList& fields, quint16& valueType, quint32& dataType, int& base,
                        CAppParamGroup* group, int typeMissing = 0);
CAppParam* CreateParamByDataType(QStringList& fields, CAppParamGroup* group, quint16 valueType,
                                 quint32 dataType, int base, int& warning, QString& message);

// Warns when the link path's byte count differs from the size given.
void CheckLinkPathSize(const QString& path, const QString& sizeText, const QString& name,
                       CAppParamGroup* group);
// Words separated by blanks or tabs.
int CountWords(const QString& text);

// The parameter's value as one byte (0 or 1) per bit, least significant
// first, appended to the array.
void GetParamBits(CAppParam* param, QByteArray& bits);
void ExpandNumericValueBits(const CAppVariant& value, QByteArray& bits);
void ExpandEnumValueBits(const CAppVariant& value, quint32 dataSize, QByteArray& bits);
// Adds the bits (at most 64) into the value; answers the bits used.
int PackBitsToUInt64(quint64& value, const QByteArray& bits);
