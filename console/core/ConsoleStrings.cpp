// Lookup in the compiled string table of the console.

#include "ConsoleStrings.h"

QString ConsoleString(unsigned id)
{
    return QString::fromUtf8(ConsoleStringTable(id));
}
