#pragma once
// The rules every configuration name meets: none of the characters the
// platform forbids in a file name, not "", "." or "..", unique ignoring case.
// The checks show their own messages.

#include <QString>
#include <QStringList>

// True when the name holds none of * / : < > ? \ | and the double quote
// (an empty name passes); otherwise shows "The <label> contains this
// forbidden character: <c>" with the first one and gives false.
bool CheckForbiddenChars(const QString& label, const QString& name);

// False, after "The configuration name <name> is invalid.", when the name
// holds a forbidden character or is "", "." or ".."; otherwise true.
bool CheckConfigName(const QString& name);

// The check the configuration dialogs run on OK: the forbidden characters
// (labelled "configuration name"), then "", "." and ".." refused with the
// invalid-name message.
bool CheckDialogName(const QString& name);

// True for "", "." and "..".
bool IsReservedName(const QString& name);
// A name that can be a configuration: not reserved, no forbidden character.
bool IsPlainConfigName(const QString& name);

// The first of the names equal to name ignoring case, or empty.
QString FindNameIgnoringCase(const QStringList& names, const QString& name);
