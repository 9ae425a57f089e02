// The "C" locale's date and time text, and UTF-16LE file bytes.

#include "ConsoleText.h"

#include "TextCodec.h"

QString CLocaleTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("MM/dd/yy HH:mm:ss"));
}

QByteArray Utf16LittleEndianBytes(const QString& text)
{
    std::string bytes = korvo::textcodec::utf16LittleEndian(text.toStdU16String());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
