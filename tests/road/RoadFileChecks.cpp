// Programs and readers that check the files the console writes.

#include "RoadFileChecks.h"

#include "RoadConsole.h"
#include "XmlLint.h"

#include <QProcess>

namespace korvo::road {

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return {-1, {}, process.errorString().toUtf8()};
    process.write(input);
    // Gives the program its end of input; one that reads until then, as iconv does, would
    // otherwise wait until the bound below.
    process.closeWriteChannel();
    ProgramRun run;
    // After a crash or 60 seconds the code stays -1, so a caller testing for 0 sees a failure,
    // while the output read so far is still returned.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

ProgramRun RunReader(const char* script, const QStringList& arguments)
{
    return RunProgram(
        QStringLiteral("python3"),
        QStringList{QStringLiteral("-B"), QStringLiteral(KORVO_SOURCE_DIR "/") + QLatin1String(script)} +
            arguments);
}

QString WhatXmlLintSays(const QString& path)
{
    return korvo::test::XmlLintVerdict(FileBytes(path));
}

} // namespace korvo::road
