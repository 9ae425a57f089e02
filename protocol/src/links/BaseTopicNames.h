#pragma once
// Device names of a configuration: the default name a new device gets and
// the check of a name the user typed.

#include <QString>

// "DEVICE" followed by the first letter suffix (A to Z, then AA, AB, ...)
// that no device of the configuration but the numbered one uses.
QString DefaultTopicName(quint32 number);
// 1 for a name of A-Z, 0-9, '.', '_' and '-' that begins with a letter and
// that no other device uses; else a message box and 0.
int CheckDeviceName(quint32 number, const QString& name);
