// An IEC syntax library of the module tests that lacks "nValidateItem".

#include "IecSyntaxExports.h"

extern "C" {
__attribute__((visibility("default"))) FN_nReturnateItem nReturnateItem;
}

int nReturnateItem(uint32_t, uint32_t, char*, const IecItemRecord*)
{
    return 2;
}
