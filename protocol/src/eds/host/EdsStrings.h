#pragma once
// The analyser's own copy of the protocol library's string table, looked up
// by string id.

#include <QString>

// The text of an id, or an empty text when the table has none.
QString EdsString(unsigned id);
