#pragma once
// The checks of the numeric fields of the local-slave and tag pages: the
// field's text read as a decimal number and held to a range (and, for
// sizes, to even values), the refused field selected and focused after
// the reason in a box.

#include <QtGlobal>

class QWidget;

// The field's text as a decimal number: leading blanks and a sign, then the
// digits up to the first other character; a text without digits is 0. A
// number beyond what 64 bits hold stays at the largest (smallest) value,
// so that it always lies outside any 32-bit range.
qint64 ReadDecimalField(const QString& text);

// 1 with the value when the page's field lies from minimum to maximum (a
// missing field counts as valid, value untouched); else "This parameter
// value must be between %d and %d.", the field's text selected and
// focused, and 0.
int CheckRangeField(QWidget* page, unsigned id, qint64 minimum, qint64 maximum, qint64* value = nullptr);
// The same, and a value in range that is odd is refused with "Size shall
// be an even number.".
int CheckEvenSizeField(QWidget* page, unsigned id, qint64 minimum, qint64 maximum, qint64* value = nullptr);
