/*
 * Reads attributes of library list elements as bounded bytes or as integers, and tells whether a
 * name may join a folder. Both readers take a null element and answer nullopt for it, so callers
 * can chain a lookup with a default.
 */
#include "EdsListXml.h"

#include "QrnXmlInternal.h"

#include <cstring>

std::optional<QByteArray> EdsAttribute(QRNXML_ELEMENT* element, const char* name, int limit)
{
    for (QRNXML_ATTRIBUTE* attribute = element ? element->attributes : nullptr; attribute;
         attribute = attribute->next) {
        if (std::strcmp(attribute->name, name) != 0)
            continue;
        if (!attribute->value)
            return std::nullopt;
        // Most values hold no entity: they are taken as stored.
        if (!std::strchr(attribute->value, '&'))
            return QByteArray(attribute->value, qMin<qsizetype>(qstrlen(attribute->value), qMax(limit, 0)));
        // Decoding comes before the cut, so limit counts decoded bytes and no entity is split.
        return QByteArray::fromStdString(qrnxml::Decode(attribute->value)).left(limit);
    }
    return std::nullopt;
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
