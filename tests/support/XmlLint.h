#pragma once
// config.xml and the writer's other UTF-16LE documents judged by xmllint:
// converted to UTF-8 by iconv, their declaration renamed to the bytes they
// are then in. Compiled into the tests that use it (it needs Qt Core).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvo::test {

// The empty text when the document is well-formed, else what xmllint said;
// "skipped" when xmllint or iconv is missing.
QString XmlLintVerdict(const QByteArray& utf16Bytes);
// xmllint with the arguments over the document converted so: the empty text
// when it succeeded (its output in output), else what went wrong.
QString RunXmlLint(const QByteArray& utf16Bytes, const QStringList& arguments, QByteArray* output = nullptr);
// The number of nodes of the XPath in the document; -1 when xmllint could
// not count them (or is missing).
int XPathCount(const QByteArray& utf16Bytes, const QString& path);
// The string value of the XPath in the document; empty when xmllint could
// not give it.
QString XPathString(const QByteArray& utf16Bytes, const QString& path);

} // namespace korvo::test
