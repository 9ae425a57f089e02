#pragma once
// Small tools the EDS parameter classes share: data type questions, bit
// numbers, the fixed bits of a bit string, hexadecimal byte texts, the value
// type of an EDS parameter and plain variant reads.

#include "CAppParamGroup.h"
#include "CAppVariant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QHash>

class CAppParam;
class CAppParamNumeric;

// 1 for the bit-string codes 1, 24, 25, 26 and 0xD1 to 0xD4, else 0.
int IsBitStringDataType(quint32 edsType);

// The number (0 to 31) of the lowest set bit; 0 when no bit is set.
quint32 LowestSetBitIndex(quint32 value);
// The number of the highest set bit; 0 when no bit above bit 0 is set.
quint32 HighestSetBitIndex(quint32 value);

// The last bit of a bit range: the highest set bit of the maximum; for a
// maximum of 0 or 1 the top bit of the parameter's value type (0 when the
// type has no width). The message is left alone; the answer is 1.
int GetBitRangeLastBit(quint32 maximum, CAppParam* param, quint32& lastBit, QString& message);

// The bits that the "Fixed<n>" enumeration of the group fixes for the
// parameter "Param<n>": bit number to bit value. 0 (map empty) for a proxied
// parameter, a missing list or a value that does not read as a number.
int GetFixedBitValues(CAppParam* param, CAppParamGroup* group, QHash<quint32, quint32>& bits);

// Whether every character of the text is ASCII (below 0x80).
bool IsAsciiText(QStringView text);

// Pairs of hexadecimal digits, blanks between them skipped, appended to the
// bytes; a pair that does not read still counts and gives 0; a last single
// digit counts as a pair. The answer is the number of pairs.
int ParseHexBytes(const QByteArray& text, QByteArray& bytes);

// The value type of an EDS parameter: the numeric type of the numeric
// classes, the stored type of the enumeration, VT_UI1 for a path, VT_BSTR for
// a string, VT_UI4 for any other class.
quint16 GetParamVarType(CAppParam* param);

// 1 and the value of the group's child with the key, 0 when there is none.
int GetGroupVariant(CAppParamGroup* group, const QString& key, CAppVariant& value);

// The value of a parameter of a value, numeric, enumeration or array kind;
// an empty variant for other kinds.
CAppVariant ParamVariant(CAppParam* param);

// A variant's value as 32 bits: integers keep their low bits, reals are cut
// towards zero, texts read as numbers (0 when they do not).
quint32 VariantToUInt32(const CAppVariant& value);
qint32 VariantToInt32(const CAppVariant& value);
float VariantToFloat(const CAppVariant& value);

// The value converted to the numeric parameter's own type; unchanged when
// it does not convert.
CAppVariant ValueOfParamType(CAppParamNumeric* param, CAppVariant value);

// Stores the parameter under the key in place of the child there: the one
// stored, or null (and the parameter deleted) when the group refuses it.
CAppParam* ReplaceChild(CAppParamGroup* group, const QString& key, CAppParam* param);

// Calls the function with each child of the group, in order.
template <typename Function> void ForEachChildOf(const CAppParamGroup* group, Function function)
{
    if (!group)
        return;
    CAppKeyPosition position = group->GetStartPosition();
    while (position)
        if (CAppParam* child = group->GetNextPtr(position))
            function(child);
}

// Whether the parameter's class is exactly the named one.
bool IsExactClass(CAppParam* param, const char* className);

// The keys of the group's children whose upper-case keys match the pattern
// ("PARAM*"), in the group's order: a walk that replaces children goes
// over this copy.
QStringList ChildKeysMatching(CAppParamGroup* group, const QString& pattern);
