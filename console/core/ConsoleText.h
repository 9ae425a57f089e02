#pragma once
// Texts of the console's files: times as the console's C library printed them
// in its "C" locale whatever the user's locale ("%c" and "%m/%d/%y %X" both
// give MM/DD/YY HH:MM:SS), and text as the UTF-16LE bytes of its files.

#include <QByteArray>
#include <QDateTime>
#include <QString>

QString CLocaleTimeText(const QDateTime& time);

// Two bytes per UTF-16 unit, low byte first, no byte-order mark.
QByteArray Utf16LittleEndianBytes(const QString& text);
