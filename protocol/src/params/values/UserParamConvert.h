#pragma once
// What the model does with EDS parameters after their entries were read:
// the check of a Param entry's fields, bit strings and BOOLs turned into
// enumerations, numbers with names, the size of a parameter in bits, and the
// widths and limits of the value types.

#include "CAppVariant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class CAppParam;
class CAppParamGroup;
class CUserParamEnumSingleEIP;
class CUserParamNumAndEnum;
class CUserParamNumericEIP;

// 1 when the entry may be built (a missing data type sets typeMissing and
// still answers 1), 0 with the refusal in the message. An empty quoted
// descriptor becomes "0" and the data type is trimmed, in the list itself.
int CheckEdsParamFields(QStringList& fields, QString& message, int& typeMissing);

// Bit strings (BYTE, WORD, DWORD of the exact numeric class) become one
// enumeration entry per bit of their range; the group form runs over every
// "PARAM*" child and answers 1.
int ConvertBitStringParams(CAppParamGroup* group, const QString& edsName, QString& message);
int ConvertBitStringParam(CAppParam* param, CAppParamGroup* group, const QString& edsName, QString& message);
// The bit range from the lowest set bit of the minimum to the highest of the
// maximum; 0 with 11586 when the value has a bit outside it.
int GetParamBitRange(quint32& firstBit, quint32& lastBit, CUserParamNumericEIP* param, QString& message);
// Warns of the descriptor bits a bit string does not support.
void CheckBitStringDescriptor(quint16 descriptor, CAppParam* param, const QString& edsName);
// The entries of a bit string named by an enumeration's pairs (bit number,
// text): one per bit of the range, "%s-%lu-%s" (the name cut to 40
// characters, the bit, the text) for a named bit, "%s-bit %lu" for the
// others. A pair outside the range is handed to the report as its 11588
// text and passed over.
void AddNamedBitEntries(CUserParamNumericEIP* numeric, quint32 firstBit, quint32 lastBit,
                        const std::vector<std::pair<quint32, QString>>& pairs, const QString& edsName,
                        CUserParamEnumSingleEIP& merged,
                        const std::function<void(const QString&)>& reportOutside);

// BOOLs become the enumeration FALSE / TRUE.
int ConvertBoolParams(CAppParamGroup* group);
int ConvertBoolParam(CAppParam* param, CAppParamGroup* group);

// Puts the enumeration in the numeric parameter's place (which is deleted);
// 0 after "Memory error." when it cannot, the caller then deletes the
// enumeration.
int ReplaceParamByEnumSingle(CUserParamNumericEIP* numeric, CUserParamEnumSingleEIP* enumeration,
                             CAppParamGroup* group);
// Forces the bits the entry's "Fixed" list fixes.
void CollectBitParamValues(CAppParam* param, CAppParamGroup* group, quint32& value);
// A number with the named values of the entry's enumeration group (Value0,
// Text0, ...), in the numeric parameter's place; null after "Memory error.".
CUserParamNumAndEnum* ConvertNumericToNumAndEnum(CUserParamNumericEIP* numeric, CAppParamGroup* enumGroup,
                                                 CAppParamGroup* group);

// The parameter's size in bits; 0 with error 11294 for a class without one.
int GetParamSizeInBits(CAppParam* param, quint32& bits);
// 1 and the width of the value type; 0 and the output unchanged for none.
int GetVarTypeBits(quint32 valueType, quint8& bits);
// 1 when the value lies within the value type's limits (or is not given).
int IsNotAboveTypeMax(const CAppVariant& value, int notGiven, quint32 valueType);
int IsNotBelowTypeMin(const CAppVariant& value, int notGiven, quint32 valueType);
