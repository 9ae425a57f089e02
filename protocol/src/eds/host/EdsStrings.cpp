/*
 * Decodes table texts as UTF-8; a null entry becomes an empty string.
 */
#include "EdsStrings.h"

#include "BaseLanguage.h"

QString EdsString(unsigned id)
{
    const char* text = korvoProtocolStringTable(id);
    return text ? QString::fromUtf8(text) : QString();
}
