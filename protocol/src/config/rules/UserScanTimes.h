#pragma once
// The two scan-time figures of the channel, from its bytes and packets and
// the module's table of free CPU by packet rate ("_Scan.ini" in the
// library's ini folder, section "Values"): the module exchange time and the
// minimum scan time.

#include <QString>
#include <QtGlobal>

// The table's bands; a table may end earlier with a missing band.
inline constexpr int kMaxScanTimeBands = 20;

// "<ini folder>/_Scan.ini".
QString ScanTimeIniPath();

// 1 with the margin and the free CPU of the first band (lowest to highest
// packets per second, both included) that holds the packets; 0 when the
// table has no margin (margin -1), ends before such a band or holds a band
// that is not "<low>-<high>".
int ReadScanTimeIni(int& margin, int& cpuFree, quint32 packets);

// The exchange time: 1 per started 1000 bytes (1 for none), 0 above
// 51,000 bytes.
quint32 ModuleExchangeTime(quint32 bytes);
// The exchange time over the free CPU above the margin (percent), rounded
// to the nearest whole number (exactly .5 down).
quint32 MinimumScanTime(quint32 exchangeTime, int margin, int cpuFree);

// Stores both figures in the channel's general group. Without a band for
// the packets, or with a band whose free CPU equals the margin (no CPU to
// divide by), the three scan-time values are hidden and keep their values.
void UpdateScanTimes(quint32 bytes, quint32 packets);
