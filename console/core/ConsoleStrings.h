#pragma once
// The console's string table: its texts by their designed ids.

#include <QString>

// The generated table: the UTF-8 text of an id, or null.
const char* ConsoleStringTable(unsigned id);

// The text of an id; empty when the table has none.
QString ConsoleString(unsigned id);
