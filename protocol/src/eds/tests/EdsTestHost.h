#pragma once
// Helpers of the analyser's tests: fixture files and the statements the
// reader cuts from them.

#include "EdsFixtureHost.h"

#include "TestSupport.h"

#include <map>
#include <sstream>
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

// The rows of the table in the shared EDS folder's README by file name:
// every cell of the row, trimmed (cell 1 the file name, 2 the device, 3 the
// vendor code, 4 to 6 the params, assemblies and connections).
inline std::map<std::string, QStringList> SharedEdsReadmeRows()
{
    std::map<std::string, QStringList> rows;
    std::istringstream lines(korvo::test::readFileText(korvo::test::sharedEdsDir() / "README.md"));
    std::string line;
    while (std::getline(lines, line)) {
        QStringList cells = QString::fromStdString(line).split(u'|');
        if (cells.size() < 8)
            continue;
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows[cells.at(1).toStdString()] = cells;
    }
    return rows;
}

} // namespace eds::test
