#pragma once
// The size of an EDS parameter's data and the comparisons of its values
// that the device pages make against limits and entered texts.

#include "CAppVariant.h"

#include <QString>

class CAppParam;
class CAppParamGroup;

// Bytes of the parameter's data: the data size of a numeric or enumeration
// parameter, the bytes of a path, the characters of a string; 0 for any
// other class.
quint32 GetParamDataSize(CAppParam* param);

// The type two values of the type are compared in: VT_I4 for VT_I2, VT_I4
// and VT_I1, VT_R4 for VT_R4, VT_UI4 for any other.
quint16 GetCompareVarType(quint16 type);

// 1 when the variant is greater than the other value, else 0. Of two
// values of different types a text is first converted to the other's type
// (a text that does not convert answers 0); the comparison then follows
// the variant's type: signed for VT_I1, VT_I2 and VT_I4, real for VT_R4
// and VT_R8, unsigned for VT_UI1, VT_UI2 and VT_UI4; any other type answers
// 0.
int CompareVariantGreater(const CAppVariant& variant, const CAppVariant& other);

// 1 and the value of the parameter at the key path below the group; 0 and
// the value as it was when the path names none.
int FindVariantValue(CAppParamGroup* group, const QString& keyPath, CAppVariant& value);
