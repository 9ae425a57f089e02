// Programs and readers that check the files the console writes.

#include "RoadFileChecks.h"

#include <QProcess>

namespace korvo::road {

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return {-1, {}, process.errorString().toUtf8()};
    process.write(input);
    process.closeWriteChannel();
    ProgramRun run;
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
    const ProgramRun utf8 =
        RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16LE"),
                                             QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    if (utf8.code != 0)
        return QStringLiteral("iconv: ") + QString::fromUtf8(utf8.err);
    QByteArray document = utf8.out;
    document.replace("encoding= \"ISO-8859-1\"", "encoding=\"UTF-8\"");
    const ProgramRun lint =
        RunProgram(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")}, document);
    return lint.code == 0 ? QString() : QStringLiteral("xmllint: ") + QString::fromUtf8(lint.err);
}

} // namespace korvo::road
