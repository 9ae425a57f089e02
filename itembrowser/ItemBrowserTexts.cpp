// Texts across the exports.

#include "ItemBrowserTexts.h"

#include "ItemBrowserExports.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstring>

namespace itembrowser {

// Converts between the framework's strings and the 8-bit texts of the exports through
// korvo::textcodec. FromCaller takes a text in, while CopyName and NewCallerText both go through
// ToCaller, so what they hand out ends at the first NUL of the text.
QString FromCaller(const char* text)
{
    if (!text)
        return QString();
    return QString::fromStdU16String(korvo::textcodec::decode(text));
}

QByteArray ToCaller(const QString& text)
{
    const std::string bytes = korvo::textcodec::encode(text.toStdU16String());
    // A NUL inside the text would end it early for the caller anyway.
    return QByteArray(bytes.data(), qsizetype(std::strlen(bytes.c_str())));
}

void CopyName(const QString& name, char* buffer)
{
    const QByteArray bytes = ToCaller(name);
    const size_t length = std::min(size_t(bytes.size()), size_t(kItemBrowserNameBytes - 1));
    std::memcpy(buffer, bytes.constData(), length);
    buffer[length] = '\0';
}

char* NewCallerText(const QString& text)
{
    const QByteArray bytes = ToCaller(text);
    char* copy = new char[size_t(bytes.size()) + 1];
    // The extra byte is the NUL that QByteArray keeps after its data, so even an empty text gives
    // a terminated copy.
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}

} // namespace itembrowser
