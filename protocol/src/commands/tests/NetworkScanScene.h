#pragma once
// What the network detection's tests share: addresses as the configuration
// stores them, the detected nodes of the network list, the module's own
// address, and the host's lines of one level.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CAppParamGroup;

namespace korvo::test {

struct RecordingSink;

// The four octets as the configuration stores them, first octet first.
quint32 StoredAddress(quint8 a, quint8 b, quint8 c, quint8 d);
// The nodes of the network root whose key is the prefix and a number
// (NET_EQUIP_1, ...), the templates left out, in the root's order.
QList<CAppParamGroup*> DetectedNodes(const QString& prefix);
// The scanner module's TCPIP\GEN_IPADDR of the configuration; false
// without it.
bool SetScannerAddress(quint32 stored);
// The lines the host was given at the level (0 error, 2 information).
QStringList LinesAtLevel(const RecordingSink& sink, int level);

} // namespace korvo::test
