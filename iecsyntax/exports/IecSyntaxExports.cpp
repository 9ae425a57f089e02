// The library's exported functions. Each calls the library's own functions,
// never another export by its name, so that a same-named function of
// another library loaded in the process is never reached from here.

#include "IecBrowse.h"
#include "IecReturnate.h"
#include "IecSyntaxExports.h"
#include "IecValidate.h"

#include "KORVO_IecSyntax_export.h"

extern "C" {
KORVO_IECSYNTAX_EXPORT FN_nValidateItem nValidateItem;
KORVO_IECSYNTAX_EXPORT FN_nPrivateValidateItem nPrivateValidateItem;
KORVO_IECSYNTAX_EXPORT FN_nReturnateItem nReturnateItem;
KORVO_IECSYNTAX_EXPORT FN_bBrowseItem bBrowseItem;
}

int nValidateItem(uint32_t kindMask, const char*, const char* item, IecItemRecord* record)
{
    return iec::ValidateItem(kindMask, item, record);
}

int nPrivateValidateItem(uint32_t kindMask, const char*, const char* item, IecItemRecord* record)
{
    return iec::ValidateItem(kindMask, item, record);
}

int nReturnateItem(uint32_t, uint32_t, char* text, const IecItemRecord* record)
{
    return iec::ReturnateItem(text, record);
}

int bBrowseItem(uint32_t kindMask, const char*, const char* filter, uint32_t dataType, uint32_t accessMask,
                char* text, int32_t* cursor)
{
    return iec::BrowseItem(kindMask, filter, dataType, accessMask, text, cursor);
}
