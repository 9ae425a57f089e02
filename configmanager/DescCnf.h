#pragma once
// The description file of a configuration folder, DescCnf.ini: creation and
// modification dates, description and board count, in section "desccnf" of a
// UTF-16LE profile file with byte-order mark.

#include <QDate>
#include <QString>

// Values are read into 1501 units: at most 1500 characters.
inline constexpr int DescCnfValueUnits = 1501;

// The value of a key, empty when the file or the key is missing.
QString DescCnf_Read(const QString& filePath, const QString& key);
// Writes a key; false, with the reason in error when given, when the file
// cannot be written.
bool DescCnf_Write(const QString& filePath, const QString& key, const QString& value,
                   QString* error = nullptr);
// Creates a missing file holding only the byte-order mark, and rewrites an
// 8-bit file (more than 2 bytes, no mark) in UTF-16LE; false, with the reason
// in error when given, when that fails.
bool DescCnf_MakeUnicode(const QString& filePath, QString* error = nullptr);
// The text the configuration list shows for a date key: the stored value, in
// the Japanese build reordered year.month.day when it has 10 characters.
QString DescCnf_DateText(const QString& filePath, const QString& key);

QString DescCnf_FormatDate(const QDate& date);
