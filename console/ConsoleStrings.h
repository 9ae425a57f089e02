#pragma once
// The console's string table: its texts by their designed ids.

#include <QString>

// The text of an id; empty when the table has none.
QString ConsoleString(unsigned id);
