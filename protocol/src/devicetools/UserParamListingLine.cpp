/*
 * Appends one parameter to a listing text; a null parameter takes the same path as a nameless one,
 * so nothing is dereferenced or appended before that test.
 */
#include "UserParamListingLine.h"

#include "CAppParam.h"

int AppendParamListingLine(CAppParam* param, QString& text, int indent, CAppResources* resources)
{
    const QString name = param ? param->GetName() : QString();
    if (name.isEmpty())
        return 0;
    if (indent == 1)
        text += QStringLiteral("  ");
    text += name + QStringLiteral(" = ") + param->GetFmtValue(resources);
    const QString unit = param->GetUnit(resources);
    if (!unit.isEmpty())
        text += u' ' + unit;
    text += QStringLiteral("\r\n");
    return 1;
}
