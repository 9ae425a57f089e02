#include "EdsStrings.h"

// Generated from resources/KORVO_Protocol/strings.en.tsv.
const char* korvoProtocolEdsStringTable(unsigned id);

QString EdsString(unsigned id)
{
    const char* text = korvoProtocolEdsStringTable(id);
    return text ? QString::fromUtf8(text) : QString();
}
