#pragma once
// Value services the configuration model shares: numbers read from the
// texts of the hardware description and the parameters' values as 32-bit
// floats.

#include <QString>

class CAppParam;
class CAppParamGroup;

// 1 and the value when the trimmed text is one unsigned decimal number that
// fits 32 bits; 0 and the value unchanged otherwise (a sign, a second
// number or trailing text included).
int StringToULong(const QString& text, quint32& value);
// 1 and the value when the trimmed text is one finite decimal number.
int StringToFloat(const QString& text, float& value);

// The parameter's current value as a 32-bit float; a value that does not
// convert raises the variant's error.
void GetFloatValue(CAppParam* param, float& value);
// 1 and the value of the parameter at the key path as a float; 0 and the
// value unchanged when the path names nothing.
int FindFloatValue(CAppParamGroup* group, const QString& path, float& value);
// Writes the value through the parameter's variant setter as a 32-bit float
// (a numeric parameter converts it to its own type).
void SetParamFloat(CAppParam* param, float value);

// 1 for a character code of 32 or more.
int IsNotControlChar(unsigned code);
