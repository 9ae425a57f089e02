#pragma once
// Console command numbers and the profile keys they stand for, the execute
// flag that tells a command rule to act (1) or only to answer whether the
// command is available (0), and the last command carried out.

#include <QString>

// Ids without a key of their own that still reach the library.
inline constexpr quint32 kCommandProperties = 20005;
inline constexpr quint32 kCommandDeleteAll = 20017;
inline constexpr quint32 kCommandDisableAll = 20018;
inline constexpr quint32 kCommandEnableAll = 20019;
inline constexpr quint32 kCommandToggleDevice = 20021;
inline constexpr quint32 kCommandIdle = 20022;
inline constexpr quint32 kCommandRun = 20023;

// The key of the command, or an empty text.
QString GetCommandKey(quint32 id);

void SetCommandExecute(int execute);
int IsCommandExecute();
void SetCurrentCommand(quint32 id);
quint32 GetCurrentCommand();
