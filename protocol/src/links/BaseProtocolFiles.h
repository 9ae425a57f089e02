#pragma once
// The two files that tie a channel to the protocol beside its configuration
// file: the protocol description ("Protocol.xml" of the XML folder), which
// names the descriptions the three links load, and the extended parameter
// file, which holds the parameters of the configuration that its save rule
// selects and is written at every save.

#include <QString>

// Reads the protocol description and gives each link its description name;
// a missing or damaged file is reported to the host and changes nothing. The
// Japanese build fills its text dictionary first, each time.
void LoadProtocolXml();
// Writes the configuration tree's selected parameters to the extended file
// of the channel; a file that cannot be written raises.
int SaveBinaryConfiguration();
// "ExtendParamConfV2." followed by board and channel, run together.
QString ExtendParamV2Name(quint32 board, quint32 channel);
