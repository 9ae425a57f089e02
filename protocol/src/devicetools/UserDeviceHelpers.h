#pragma once
// Questions the device pages and tools ask of the configuration tree: the
// slot a chassis module connects through, the flex modules of the device
// library, and the names of the class 1 tag targets.

#include <QString>

class CAppParam;

// 1 when the module has no "MULTIPLE_SLOT" or its value is the module's
// "CONNECTING_SLOT"; else 0 (the module then only takes room in the slot).
int IsConnectingSlot(CAppParam* module);

// 1 when a key of the device library's "FLEX_LIST" holds the first 12
// characters of the module's "INF_FILE_NAME" (its vendor, type and code);
// 0 without the list or the file name.
int IsFlexModule(CAppParam* module);

// 0 when another class 1 tag target of the configuration than the one left
// out (none: null) has the "TAG_NAME" (case aside); else 1.
int IsClass1TagNameUnique(CAppParam* leftOut, const QString& name);

// Replaces the name by the first free one of its base followed by a
// counter up to 300: a name that ends with a digit counts on from that
// digit (without it as the base), any other from 1. The name stays when none
// is free.
void MakeUniqueClass1TagName(QString& name);
