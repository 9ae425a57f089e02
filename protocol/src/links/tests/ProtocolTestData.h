#pragma once
// Fixtures of the library's tests, read from tests/data: tab-separated rows,
// '#' lines are comments.

#include "TestSupport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace korvo::test {

inline std::vector<QStringList> readFixtureRows(const std::string& name)
{
    const std::string text =
        readFileText(sourceDir() / "protocol" / "src" / "links" / "tests" / "data" / name);
    std::vector<QStringList> rows;
    for (const QString& line : QString::fromStdString(text).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        rows.push_back(line.split(u'\t'));
    }
    return rows;
}

} // namespace korvo::test
