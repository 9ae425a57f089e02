#pragma once
// What the channel configuration asks of the scanner module: packets per
// second, connections, devices and bytes of input and output, added up over
// the devices (with their chassis modules), local slaves and class 1 target
// tags of the configuration, and stored in the channel's general group
// beside the module's maxima.

#include <QtGlobal>

class CAppParamGroup;

// The packet count stored for a packet rate: its whole part, 0 below 0, and
// 4294967295 for a rate too large to count (an RPI of 0 gives an infinite
// rate), so that the budget check refuses it.
quint32 CountPackets(double packets);

// Adds up the configuration of the configuration link and stores the
// totals, each where its key exists, then the scan times. Nothing without
// a configuration root. A local slave's "ASSY*" child that is no group
// raises "Error Group Connection".
void ComputeChannelTotals();

// The connections of the device, then those of every module of its first
// chassis group that names an EDS file other than the device's own: an
// adapter module that shares the device's EDS is counted through the
// device only.
void AddDeviceTotals(double& packets, quint32& input, quint32& output, quint32& connections,
                     CAppParamGroup* device);
// Each "DISPLAY_CONN*" group of the node's "DISPLAYGRP_CONN": one
// connection, its input and output sizes (low 16 bits; none for a
// rack-optimized module connection, type 63) with both running totals
// rounded up to the data alignment, and its packets.
void AddConnectionTotals(double& packets, quint32& input, quint32& output, quint32& connections,
                         CAppParamGroup* node);
// One connection for the local slave, and the size of each of its
// assemblies: types 1 and 2 to input, 3 to output. No alignment, no packets.
void AddLocalSlaveTotals(quint32& input, quint32& output, quint32& connections, CAppParamGroup* slave);
// 1000 / RPI (ms) packets per second for each direction whose mode is not
// NULL (1); 0 when a mode is missing, after what was added so far.
int AddConnectionPacketRate(double& packets, CAppParamGroup* connection);

// Rounds the count up to a multiple of the data alignment (an alignment of
// 0 counts as 1).
void AlignOffset(quint32& count);
