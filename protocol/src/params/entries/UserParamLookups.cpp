/*
 * Instantiates the typed key lookup for four parameter classes, matching the header's extern
 * declarations, and sets a parameter from narrow text, answering 0 for a null group.
 */
#include "UserParamLookups.h"

#include "TextCodec.h"

#include <string_view>

template int CAppParamGroup::GetAt<CUserParamAssembly>(const QString&, CUserParamAssembly*&);
template int CAppParamGroup::GetAt<CUserParamVariant>(const QString&, CUserParamVariant*&);
template int CAppParamGroup::GetAt<CUserParamProx>(const QString&, CUserParamProx*&);
template int CAppParamGroup::GetAt<CUserParamEnumSingleEIP>(const QString&, CUserParamEnumSingleEIP*&);

int FindSetStringValueA(CAppParamGroup* group, const QString& path, const char* text)
{
    if (!group)
        return 0;
    // A string_view built from a null pointer is undefined, so null text becomes an empty value.
    const std::u16string wide = korvo::textcodec::decode(std::string_view(text ? text : ""));
    return group->SetValue(path, QString::fromStdU16String(wide));
}
