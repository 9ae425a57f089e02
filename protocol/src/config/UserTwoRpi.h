#pragma once
// The two-RPI migration of configurations written by older versions: each
// I/O connection had one RPI ("GEN_RPI"); it now carries an input RPI and an
// output RPI, and the old value is kept hidden. The marker
// "GEN_CONFIG_WITH_2RPI" in "CHANNEL" makes the migration run once.

#include <QString>

class CAppParamGroup;
class CAppParamNumeric;

// Converts every device and every module of its first chassis group that
// has "INDEX_SLOT", then adds the marker; nothing without "CHANNEL" or
// with the marker there.
void MigrateToTwoRpi(CAppParamGroup* root);
void SplitConnectionRpi(CAppParamGroup* group);
// A copy of the input RPI template with the RPI's limits, default and value.
void AddInputRpiFromRpi(const QString& key, CAppParamNumeric* rpi, CAppParamGroup* connection);
// A copy of the output RPI template whose value is the RPI's, held within
// the template's limits: the output keeps the interval it ran at.
void AddOutputRpi(const QString& key, CAppParamNumeric* rpi, CAppParamGroup* connection);
