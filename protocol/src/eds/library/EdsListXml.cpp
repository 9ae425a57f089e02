#include "EdsListXml.h"

#include <vector>

std::optional<QByteArray> EdsAttribute(QRNXML_ELEMENT* element, const char* name, int limit)
{
    if (!element)
        return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(limit) + 1, '\0');
    if (QRNXML_GetAttribute(element, "", name, buffer.data(), limit + 1, "") != QRNXML_OK)
        return std::nullopt;
    return QByteArray(buffer.data());
}

std::optional<int> EdsAttributeInt(QRNXML_ELEMENT* element, const char* name)
{
    int value = 0;
    if (!element || QRNXML_GetAttributeInt(element, "", name, &value, 0) != QRNXML_OK)
        return std::nullopt;
    return value;
}

#include <QString>

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}
