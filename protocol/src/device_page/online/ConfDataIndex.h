#pragma once
// The connection index of the module's configuration file: for every
// connection record its identifier (the connection id of the module's
// diagnostic instances) and its index value, then for every local-slave
// assembly record the same pair. Connection and local-slave ids share the
// key space; a later entry replaces an earlier one.

#include <QHash>
#include <QString>
#include <QtGlobal>

using ConfDataIndex = QHash<quint16, quint16>;

// Reads the file at path into the index; true when the whole file was
// read. On failure the message names the path and the part being read
// ("Cannot open %s", 11664 or 11665); the entries read before stay.
bool ReadConfDataIndex(const QString& path, ConfDataIndex& index, QString& message);
