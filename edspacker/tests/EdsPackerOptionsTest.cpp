// Reading the command line: options before the first file name only.

#include "EdsPackerOptions.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace edspacker {
namespace {

using Names = std::vector<std::string>;

// Neither argument is an option, so parsing ends at "pack" and both strings come back as file
// names, in their given order. The level of 6 and the default strategy are the values the table in
// the next test relies on.
TEST(EdsPackerOptions, DefaultsWithoutOptions)
{
    EdsPackerOptions options = parseOptions({"pack", "a.eds"});
    EXPECT_FALSE(options.decompress);
    EXPECT_FALSE(options.cHeader);
    EXPECT_EQ(options.level, 6);
    EXPECT_EQ(options.strategy, DeflateStrategy::Default);
    EXPECT_EQ(options.fileNames, (Names{"pack", "a.eds"}));
}

// Each row checks one rule: options are taken until the first argument that is not recognised, and
// that argument and everything after it become file names, even text such as "-d".
TEST(EdsPackerOptions, OptionsAndWhereTheyEnd)
{
    struct Case
    {
        Names arguments;
        bool decompress;
        bool cHeader;
        int level;
        DeflateStrategy strategy;
        Names fileNames;
    };
    // A later option of the same kind wins, so "-3", "-7" gives level 7. Only exact spellings
    // count: "-0", "-10", "-D" and the joined "-dc" end the options and stay in the list, and so
    // does "--".
    const Case cases[] = {
        {{"-d", "x.gz"}, true, false, 6, DeflateStrategy::Default, {"x.gz"}},
        {{"-c", "-9", "p", "a"}, false, true, 9, DeflateStrategy::Default, {"p", "a"}},
        {{"-0", "a"}, false, false, 6, DeflateStrategy::Default, {"-0", "a"}},
        {{"-3", "-7", "p"}, false, false, 7, DeflateStrategy::Default, {"p"}},
        {{"-f", "-h", "p"}, false, false, 6, DeflateStrategy::HuffmanOnly, {"p"}},
        {{"-h", "-f", "p"}, false, false, 6, DeflateStrategy::Filtered, {"p"}},
        {{"p", "-d", "-c"}, false, false, 6, DeflateStrategy::Default, {"p", "-d", "-c"}},
        {{"-D", "p"}, false, false, 6, DeflateStrategy::Default, {"-D", "p"}},
        {{"-10", "p"}, false, false, 6, DeflateStrategy::Default, {"-10", "p"}},
        {{"-dc", "p"}, false, false, 6, DeflateStrategy::Default, {"-dc", "p"}},
        {{"--", "-d"}, false, false, 6, DeflateStrategy::Default, {"--", "-d"}},
        {{"-d", "-c"}, true, true, 6, DeflateStrategy::Default, {}},
        {{}, false, false, 6, DeflateStrategy::Default, {}},
    };
    for (const Case& c : cases) {
        EdsPackerOptions options = parseOptions(c.arguments);
        // The last row has no arguments, and front() on an empty vector is undefined, so it needs
        // its own label.
        std::string label = c.arguments.empty() ? std::string("(none)") : c.arguments.front();
        EXPECT_EQ(options.decompress, c.decompress) << label;
        EXPECT_EQ(options.cHeader, c.cHeader) << label;
        EXPECT_EQ(options.level, c.level) << label;
        EXPECT_EQ(options.strategy, c.strategy) << label;
        EXPECT_EQ(options.fileNames, c.fileNames) << label;
    }
}

// The enum has its own type, so each value is checked against the constant zlib expects.
TEST(EdsPackerOptions, StrategiesMapToZlib)
{
    EXPECT_EQ(zlibStrategy(DeflateStrategy::Default), Z_DEFAULT_STRATEGY);
    EXPECT_EQ(zlibStrategy(DeflateStrategy::Filtered), Z_FILTERED);
    EXPECT_EQ(zlibStrategy(DeflateStrategy::HuffmanOnly), Z_HUFFMAN_ONLY);
}

} // namespace
} // namespace edspacker
