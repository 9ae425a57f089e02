/*
 * Forwards a refill request to the registered connection page, if any.
 */
#include "CUserConnectionPage.h"

CUserConnectionPage* g_pPageConnection = nullptr;

void RefreshConnectionPage()
{
    if (g_pPageConnection)
        g_pPageConnection->RefillParamList();
}
