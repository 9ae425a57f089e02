#pragma once
// The status text of a diagnostic record: text 11548, a heading, text
// 11549, a complement, from the record's state words and its last CIP
// general and extended status; local slaves and I/O connections read their
// state words from tables of their own.

#include "DiagRecord.h"

#include <QString>

// The text of the record: the output direction's state word when it is set,
// else the input direction's, else "OK" or "Bad Status".
QString BuildDiagStatusText(const DiagRecordBytes& record, bool localSlave);

// The text of one state word (with g and e of the record); each replaces
// the whole text.
void DescribeLocalSlaveStatus(quint16 state, quint8 general, quint16 extended, QString& text);
void DescribeConnectionStatus(quint16 state, quint8 general, quint16 extended, QString& text);

// The string id of an extended status of the Connection Manager (general
// status 0x01); 0 when it has none.
unsigned ExtendedStatusTextId(quint16 extended);
