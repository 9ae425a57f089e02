#pragma once
// Helpers of the analyser's tests: fixture files and the statements the
// reader cuts from them.

#include "EdsFixtureHost.h"

#include "TestSupport.h"

#include <string>
#include <vector>

namespace eds::test {

// Writes the bytes into a file of the folder and gives its path.
inline QString WriteEds(const korvo::test::ScopedTempDir& folder, const std::string& bytes,
                        const std::string& name = "fixture.eds")
{
    korvo::test::writeFileText(folder / name, bytes);
    return QString::fromStdString((folder / name).string());
}

// The statements GetArg cuts from the bytes (the analyser initialised in
// full mode with the host's table).
inline std::vector<QStringList> Statements(CAnalyzeEDS& analyzer, const korvo::test::ScopedTempDir& folder,
                                           const std::string& bytes)
{
    std::vector<QStringList> statements;
    analyzer.ResetRunState();
    if (!analyzer.OpenFile(WriteEds(folder, bytes)))
        return statements;
    for (;;) {
        const int more = analyzer.GetArg();
        statements.push_back(analyzer.GetTokens());
        if (!more)
            break;
    }
    analyzer.CloseFile();
    return statements;
}

} // namespace eds::test
