// Failure lines of the exports.

#include "ExportSupport.h"

#include <cstdio>

namespace cipprobe {

void printLine(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace cipprobe
