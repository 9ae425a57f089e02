#pragma once
// The bit sequences of assembly data (one byte, 0 or 1, per bit): the
// window a caller asks for, the placing of one member's bits into it, and
// the sizes and texts that the build and the member listing share.

#include "CAppDynamic.h"
#include "CAppParam.h"

#include <QByteArray>
#include <QString>

#include <QtGlobal>

// The most bits an assembly's data may span (65535 bytes); larger sizes
// come only from broken entries.
inline constexpr quint64 kMaxAssemblyBits = 65535u * 8u;

// String ids of the assembly messages.
inline constexpr unsigned kBitOffsetText = 11158;
inline constexpr unsigned kTruncatedEntryText = 11184;
inline constexpr unsigned kExpansionText = 11360;

// The part of an assembly a caller wants (length 0: every bit from the
// start on), the running offset of the current member and the bits placed
// so far.
struct MemberWindow
{
    quint32 start = 0;
    quint32 length = 0;
    quint64 cursor = 0;
    quint64 written = 0;
};

// Places the bits of the member at the cursor that fall inside the window,
// after skipping bitOffset bits of it; missing bits are 0.
void AppendMemberBits(MemberWindow& window, quint32 size, const QByteArray& member, quint32 bitOffset,
                      QByteArray& bits);

// The bits a constant of undeclared size takes: 1 for 0 and 1, 8 up to
// 254, 32 above.
quint32 ConstantSizeBits(quint32 value);

// The leading decimal digits of the text after any blanks (0 without
// any), held at 0xFFFFFFFF.
quint32 LeadingDecimal(const QString& text);

// The value's low bits, least significant first.
void AppendValueBits(quint32 value, unsigned count, QByteArray& bits);

// The parameter as a T; null when absent or of another class.
template <typename T> T* AsClass(CAppParam* param)
{
    return param && CAppDynamic::GetPtrClass(T::GetThisClass(), param) ? static_cast<T*>(param) : nullptr;
}
