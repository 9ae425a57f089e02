#pragma once
// What the scanner diagnostic object reads of the I/O layer: a scanner
// connection's block (its record, link, statistics of both directions and
// configuration), the data of either direction and the reset of its
// interval statistics; and the checking switch that turns the statistics
// on.

#include <cstdint>

// Installs the I/O layer's answers with the diagnostics.
void IO_InstallDiagnostics();

struct LinkRecord;

// A frame produced (sent or not) and a frame consumed on a link: the
// counters of its scanner connection and the module's totals.
void IO_DiagCountProduced(const LinkRecord* link, uint32_t bytes, bool sent);
void IO_DiagCountConsumed(const LinkRecord* link, uint32_t bytes);
