#pragma once
// Reading the developer log in tests: its UTF-16 lines, and the text of the
// process-wide logger written out now.
#include "CAppDebugLogger.h"

#include "TestSupport.h"

#include <QStringList>

#include <vector>

// The UTF-16 lines of a log file, each ended by a zero word.
inline QStringList kelLogLines(const std::vector<unsigned char>& bytes)
{
    QStringList lines;
    QString current;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            lines.append(current);
            current.clear();
        } else {
            current += QChar(unit);
        }
    }
    return lines;
}

// What the process-wide logger holds so far, as the lines of its file.
inline QStringList kelDeveloperLogLines()
{
    korvo::test::ScopedTempDir dir;
    CAppDebug::Logger* logger = CAppDebug::GetLogger();
    const QString former = logger->GetPath();
    logger->SetPath(QString::fromStdString(dir.path().string()) + u'/');
    logger->Write();
    logger->SetPath(former);
    return kelLogLines(korvo::test::readFileBytes(dir / "Log.txt"));
}
