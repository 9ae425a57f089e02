#pragma once
// The names the item declaration generates: the root, the name separator,
// the direction letter and the type letter, then the first row, a '*' that
// stands for each item's number, or the first row and an array's count.

#include <QString>

#include <QtGlobal>

class QLineEdit;

// Puts the decimal number in place of the first '*' of the name (looked for
// among its first `scan` characters): 1 when replaced, 0 when there is none.
int ReplaceNameStar(QString& name, qint64 number, int scan = 255);
// Whether a '*' is among the first `scan` characters.
bool HasNameStar(const QString& name, int scan);

// "I" or "Q", by direction.
QString DirectionLetter(quint32 direction);
// "X", "B", "W", "DW" or "F", by data type.
QString TypeLetter(quint32 dataType);
// root-<dir><type><first>
QString ItemNameAt(const QString& root, quint32 direction, quint32 dataType, qint64 first);
// root-<dir><type>*
QString ItemNamePattern(const QString& root, quint32 direction, quint32 dataType);
// root-<dir><type><first>-<count>
QString ArrayItemName(const QString& root, quint32 direction, quint32 dataType, qint64 first, qint64 count);

// Item and device names are upper case: letters typed into the edit
// become capitals.
void SetUpperCaseStyle(QLineEdit* edit);
