#pragma once
// Numbers as EDS files write them: decimal with an optional sign,
// hexadecimal ("0x"), binary ("0b" or "B"), octal (a leading zero), and
// hexadecimal or binary digits grouped by blanks. The caller also learns the
// base the text used, so a value can be shown again the way its EDS wrote it.

#include <QString>

#include <QtGlobal>

// Reads one number from the text. errorId is set only when the text is
// refused (11065 empty, 11066 format, 11067 range) and left alone otherwise;
// a format error still returns the value read up to the bad character.
// signedMode limits decimal numbers to the signed 32-bit range. *readIndex
// (when given) ends past the last character read, or at 0 for an empty
// value. *displayBase (when given) gets the base's display code (see
// RadixToFormatCode). Values above the signed range come back as their
// unsigned bit pattern.
qint32 ParseEdsNumber(QString text, int& errorId, int signedMode, int* readIndex = nullptr,
                      int* displayBase = nullptr);

// The display base code of the framework's numeric parameters for a radix:
// 2 gives 1, 8 gives 2, 16 gives 8, any other radix 4 (decimal).
int RadixToFormatCode(int radix);
