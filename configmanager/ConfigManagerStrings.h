#pragma once
// The configuration manager's string table: its texts by their designed ids,
// and the printf-style holes (%s, %c, %d) they carry filled in.

#include <QString>

#include <initializer_list>

// The generated table of the build (English, or the table of a translated
// build): the UTF-8 text of an id, or null.
const char* ConfigManagerStringTable(unsigned id);

// The text of an id; empty when the table has none.
QString ConfigManagerString(unsigned id);

// The text of an id with its holes filled by the arguments in order; an
// argument is inserted as it is (never scanned for holes itself).
QString ConfigManagerFormat(unsigned id, std::initializer_list<QString> arguments);
