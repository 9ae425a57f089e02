#include "KelTranslate.h"

// The English build shows every text as the parameter model stores it.
QString KelTranslate(const QString& text)
{
    return text;
}
