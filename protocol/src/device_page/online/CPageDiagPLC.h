#pragma once
// The "Diagnostic PLC Module" page (dialog 20160): a list, the "Refresh
// Every 500ms" switch, an edit and the description box, with no behaviour
// of its own. The library carries it beside the diagnostic page; no sheet
// adds it.

#include "CHelpPage.h"

class CAppParam;
class CAppResources;

class CPageDiagPLC : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20160;

    CPageDiagPLC(CAppParam* node, CAppResources* resources);

    CAppParam* GetNode() const { return m_pNode; }
    CAppResources* GetResources() const { return m_pResources; }

private:
    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
};

// The dialog's items, built when the page first shows.
void RegisterDiagPlcPageTemplate();
