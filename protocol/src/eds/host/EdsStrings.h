#pragma once
// The protocol library's string table as the EDS analyser reads it, looked
// up by string id.

#include <QString>

// The text of an id, or an empty text when the table has none.
QString EdsString(unsigned id);
