// Feeds arbitrary bytes to the statement reader (with the shipped keyword
// table of the full analysis): every call ends, reads at least one byte,
// and yields tokens; a crash or a sanitizer report is a
// finding.

#include "EdsFuzzInput.h"
#include "EdsFixtureHost.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eds::test::Host host;
    static CAnalyzeEDS analyzer;
    static const int initialised = eds::test::InitWithShippedTable(host, analyzer, CAnalyzeEDS::MODE_FULL);
    if (!initialised)
        std::abort();
    const eds::fuzz::InputFile input(data, size);
    const QString& path = input.path();
    analyzer.ResetRunState();
    if (!analyzer.OpenFile(path))
        std::abort();
    // Each statement uses up at least one byte, so the input bounds the calls.
    size_t statements = 0;
    while (analyzer.GetArg()) {
        if (++statements > size + 1)
            std::abort();
    }
    analyzer.CloseFile();
    host.ClearMessages();
    return 0;
}
