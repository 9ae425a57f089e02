#pragma once
// The data sizes of connections as the module's frames carry them: an
// ordinary connection's sizes with the sequence count and, where the
// format has one, the run/idle header; a rack-optimized module connection
// (type 63) of a "1734" adapter takes its sizes from the library's
// rack-optimization table, one of a "1794" adapter carries none of its
// own.

#include <QtGlobal>

class CAppParamGroup;

// The output and input sizes that the library's rack-optimization table
// ("RACK_OPTIMIZATION\MODULES") gives the module: the first entry whose key
// starts with the first 12 characters of the module's EDS file name
// decides, and its name must read "Size OT:<n> Size TO:<n>". 1 when it
// does, else 0 (the sizes are then left as they were).
int GetRackOptModuleSizes(CAppParamGroup* module, quint16& outputSize, quint16& inputSize);

// The frame sizes of the displayed connection for the adapter family (0
// "1734", 1 "1794", 2 any other device): 1, or 0 after an error line to the
// host (no configured connection behind it, a module the table does not
// know, rack optimization on a device that is no such adapter).
int GetConnectionFrameSizes(CAppParamGroup* displayed, int family, quint16& inputSize, quint16& outputSize);
