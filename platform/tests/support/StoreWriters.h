#pragma once
// Two store writers (StoreWriter.cpp) started at once, each writing its own
// keys, as two programs sharing the profile file or the registry store do.

#include <string>
#include <vector>

namespace korvo::test {

struct StoreWriterRun
{
    int exitCode = -1;
    std::string errorOutput;
};

// Starts one writer per prefix with the arguments (after the prefix, the
// count), lets them all begin at once and waits for them.
std::vector<StoreWriterRun> runStoreWritersAtOnce(const std::vector<std::string>& leadingArguments,
                                                  const std::vector<std::string>& prefixes, int count);

} // namespace korvo::test
