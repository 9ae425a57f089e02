#pragma once
// The EDS parameter editors' and the online parameter page's part of the
// library's load: the registrations of the three editor links (rows 63 to
// 65 of the load sequence), their dialog templates and the page's factory.
// The framework keeps the templates' builders, which live in this library:
// the library takes them back before it is unloaded.

#include "CAppDynamic.h"

// The registration of a load row this unit builds, or null.
const CAppDynamic::ST_REGISTRATION* GetOnlineParamRegistration(int row);

void RegisterEdsParamEditorTemplates();
void UnregisterEdsParamEditorTemplates();

// Adds the registrations to the load sequence's sources and registers the
// templates and the page; called before the sequence runs.
void InstallOnlineParamPages();
void UninstallOnlineParamPages();
