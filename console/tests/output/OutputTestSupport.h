#pragma once
// The application as the message sink and the trace log see it, for the
// tests: one configuration folder, a trace switch, a clock the test sets and
// the boxes shown.

#include "QtTextPrinters.h"
#include "OutputInfoHost.h"

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace korvo::test {

class FakeOutputHost : public COutputInfoHost
{
public:
    QString GetConfigDir() const override { return configDir; }
    bool IsTraceEnabled() const override { return traceEnabled; }
    int ShowMessageBox(const QString& text, unsigned style) override
    {
        boxes << text;
        (void)style;
        return 1;
    }
    QDateTime CurrentDateTime() const override { return now; }

    QString configDir;
    bool traceEnabled = false;
    QDateTime now{QDate(2026, 12, 17), QTime(1, 2, 3)};
    QStringList boxes;
};

// The file's text as an independent reader sees it: iconv from UTF-16LE.
// Empty when iconv is missing; sets decoded to false when it refuses.
inline QString decodeWithIconv(const std::filesystem::path& file, bool& decoded)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-16LE"), QStringLiteral("-t"),
                 QStringLiteral("UTF-8"), QString::fromStdString(file.string())});
    decoded =
        iconv.waitForFinished(10000) && iconv.exitStatus() == QProcess::NormalExit && iconv.exitCode() == 0;
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

} // namespace korvo::test
