#pragma once
// The dialog templates of the port-configuration pages and of the module's
// TCP/IP and QoS link pages, and the registrations of the link pages by
// their load rows. Every page makes sure of its template before it shows,
// so that a page never stands without its controls.

#include "CAppDynamic.h"
#include "CAppLnkWnd.h"

void RegisterOnlinePageTemplates();
void UnregisterOnlinePageTemplates();
// The registration of the online link page of a load row, or null.
const CAppDynamic::ST_REGISTRATION* GetOnlineLinkRegistration(int row);

// The control takes the template item's place on the link's active view
// and reports to the link.
template <typename Control> Control* AddLinkedCtrl(CAppLnkWnd& link, unsigned controlId, Control* control)
{
    auto* placed = static_cast<Control*>(link._AddCtrl(controlId, control));
    placed->SetLink(&link);
    return placed;
}
