/*
 * Turns the argument list into an options record and maps its strategy to zlib's constant. The
 * leading arguments are tried one by one as options, each writing straight into the record, and
 * the first that isn't one ends the options for good.
 */
#include "EdsPackerOptions.h"

#include <zlib.h>

namespace edspacker {

namespace {

// Reads one option into the record; false when the argument is not an option.
bool applyOption(const std::string& argument, EdsPackerOptions& options)
{
    if (argument == "-d") {
        options.decompress = true;
    } else if (argument == "-c") {
        options.cHeader = true;
    } else if (argument == "-f") {
        options.strategy = DeflateStrategy::Filtered;
    } else if (argument == "-h") {
        // Shares one field with "-f", so the last of the two given wins.
        options.strategy = DeflateStrategy::HuffmanOnly;
    } else if (argument.size() == 2 && argument[0] == '-' && argument[1] >= '1' && argument[1] <= '9') {
        // "-7" gives 7; "-10" has three characters and so counts as a file name.
        options.level = argument[1] - '0';
    } else {
        return false;
    }
    return true;
}

} // namespace

EdsPackerOptions parseOptions(const std::vector<std::string>& arguments)
{
    EdsPackerOptions options;
    std::size_t index = 0;
    // The call both tests and applies the argument. For "-c x.gz -d" it stops at "x.gz", which
    // makes "-d" a file name.
    while (index < arguments.size() && applyOption(arguments[index], options))
        ++index;
    options.fileNames.assign(arguments.begin() + static_cast<std::ptrdiff_t>(index), arguments.end());
    return options;
}

int zlibStrategy(DeflateStrategy strategy)
{
    switch (strategy) {
    case DeflateStrategy::Filtered:
        return Z_FILTERED;
    case DeflateStrategy::HuffmanOnly:
        return Z_HUFFMAN_ONLY;
    case DeflateStrategy::Default:
        break;
    }
    return Z_DEFAULT_STRATEGY;
}

} // namespace edspacker
