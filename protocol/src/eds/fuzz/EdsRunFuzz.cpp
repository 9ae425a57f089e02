// Feeds arbitrary bytes to a whole analysis with the shipped keyword table
// of the full analysis (every model reader): it answers 1, or 0 with an
// error that names the file; a crash, a sanitizer report or a silent refusal
// is a finding.

#include "EdsFuzzInput.h"
#include "EdsFixtureHost.h"

#include <QFileInfo>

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
    auto device = eds::test::NewDevice();
    host.ClearMessages();
    const int result = analyzer.Run(path, device.get());
    if (result != 0 && result != 1)
        std::abort();
    if (result == 0) {
        const QStringList errors = host.MessagesAt(0);
        if (errors.isEmpty())
            std::abort();
        for (const QString& error : errors) {
            if (!error.contains(QFileInfo(path).fileName()))
                std::abort();
        }
    }
    return 0;
}
