#pragma once
// The data sizes of rack-optimised connections: a module's share of its
// adapter's rack image, from the device library's rack-optimisation table,
// and the bytes a connection takes on the network each way.

#include <QtGlobal>

class CAppParam;
class CAppParamGroup;

// The output and input data sizes of the module in bytes: 1 when the first
// entry of the table whose key starts like the module's EDS file name
// (vendor, product type and product code) names them as "Size OT:%d Size
// TO:%d"; 0 when no entry matches or the first that does cannot be read.
int GetRackOptModuleSizes(CAppParam* module, quint16& output, quint16& input);

// The frame sizes of a displayed connection: a rack-optimised module
// connection takes its module's table sizes behind a "1734" adapter (family
// 0) and nothing behind a "1794" adapter (family 1); any other connection
// its data sizes with the 16-bit sequence count and, in a direction whose
// real-time format is the 32-bit run/idle header, that header. 0 after an
// error message on the host's output.
int GetConnectionFrameSizes(CAppParamGroup* displayed, int family, quint16& input, quint16& output);
