#include "CDictionary.h"
#include "KelTranslate.h"

// The Japanese build shows the dictionary's text; without a dictionary every
// text as stored.
QString KelTranslate(const QString& text)
{
    return CDictionary::m_pDictionary ? CDictionary::m_pDictionary->GetString(text) : text;
}
