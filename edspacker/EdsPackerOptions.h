#pragma once
// The compressor's command line: the options it recognises before the first file
// name, and the file names after them.

#include <string>
#include <vector>

namespace edspacker {

enum class DeflateStrategy {
    Default,
    Filtered,    // "-f"
    HuffmanOnly, // "-h"
};

struct EdsPackerOptions
{
    bool decompress = false; // "-d"
    bool cHeader = false;    // "-c"
    int level = 6;           // "-1" ... "-9"
    DeflateStrategy strategy = DeflateStrategy::Default;
    std::vector<std::string> fileNames;
};

// Reads the arguments that follow the program name. Options count only as whole,
// case-sensitive arguments before the first file name; the first argument that
// is not one ("-0" included) starts the file names. A later option of a kind
// replaces an earlier one.
EdsPackerOptions parseOptions(const std::vector<std::string>& arguments);

// The zlib strategy constant of a strategy.
int zlibStrategy(DeflateStrategy strategy);

} // namespace edspacker
