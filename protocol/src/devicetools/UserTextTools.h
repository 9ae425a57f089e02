#pragma once
// IPv4 addresses as users type and read them.

#include <QString>

// 1 when the text (blanks around it aside) is four decimal numbers below 256
// joined by dots, with the first number in the first byte; else 0 and the
// bytes as they were.
int ParseIpAddressText(const QString& text, quint8* bytes);

// "%u.%u.%u.%u" of a host-order address, from its highest byte down.
void FormatIpHostOrder(quint32 address, QString& text);
