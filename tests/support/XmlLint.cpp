/*
 * Pipes a UTF-16LE document through iconv and then xmllint, each fed on standard input and given
 * 30 seconds to finish. The other functions all end in RunXmlLint, whose empty result means
 * success: XPathCount asks XPathString, which turns any other result into an empty text.
 */
#include "XmlLint.h"

#include <QProcess>
#include <QStandardPaths>

namespace korvo::test {

QString RunXmlLint(const QByteArray& utf16Bytes, const QStringList& arguments, QByteArray* output)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        return QStringLiteral("skipped");
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16LE"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8")});
    iconv.write(utf16Bytes);
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(30000) || iconv.exitCode() != 0)
        return QStringLiteral("iconv refused the bytes: ") + QString::fromUtf8(iconv.readAllStandardError());
    QByteArray utf8 = iconv.readAllStandardOutput();
    // The bytes are UTF-8 by now, and a declaration still naming ISO-8859-1 would have xmllint
    // misread non-ASCII text. The match is exact, with the space after the equals sign.
    utf8.replace("encoding= \"ISO-8859-1\"", "encoding=\"UTF-8\"");
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               QStringList{QStringLiteral("--nonet")} + arguments + QStringList{QStringLiteral("-")});
    lint.write(utf8);
    lint.closeWriteChannel();
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    // Filled whatever the exit code, so the returned text tells whether it counts.
    if (output)
        *output = lint.readAllStandardOutput();
    return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAllStandardError());
}

QString XmlLintVerdict(const QByteArray& utf16Bytes)
{
    return RunXmlLint(utf16Bytes, {QStringLiteral("--noout")});
}

int XPathCount(const QByteArray& utf16Bytes, const QString& path)
{
    bool read = false;
    // The path //a is asked as count(//a); a reply of 3 gives 3, while an empty one fails toInt
    // and gives -1.
    const int count = XPathString(utf16Bytes, QStringLiteral("count(%1)").arg(path)).toInt(&read);
    return read ? count : -1;
}

QString XPathString(const QByteArray& utf16Bytes, const QString& path)
{
    QByteArray output;
    if (!RunXmlLint(utf16Bytes, {QStringLiteral("--xpath"), path}, &output).isEmpty())
        return QString();
    return QString::fromUtf8(output).trimmed();
}

} // namespace korvo::test
