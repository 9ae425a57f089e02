/*
 * Looks up an id in the generated table and decodes its UTF-8.
 */
#include "KelStrings.h"

// Generated from resources/KORVO_Kel/strings.en.tsv.
const char* korvoKelStringTable(unsigned id);

QString KelString(unsigned id)
{
    const char* text = korvoKelStringTable(id);
    return text ? QString::fromUtf8(text) : QString();
}
