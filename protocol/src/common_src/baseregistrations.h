#pragma once
// The library's load sequence: its class registrations in their fixed
// order, with the other process-wide objects between them at their places.
// A class joins at its row when it is built; until then its row holds no
// record and registers nothing.

#include "CAppDynamic.h"

#include <vector>

struct ST_LOAD_ROW
{
    enum EN_KIND { REGISTRATION, OBJECT };

    EN_KIND m_nKind;
    // Registrations: the row number, the class name and its alias (empty for
    // none) and, once the class is built, its registration.
    int m_nRow;
    const char16_t* m_lpszName;
    const char16_t* m_lpszAlias;
    CAppDynamic::ST_REGISTRATION m_Registration;
    // Other objects: what builds them at load and ends them at unload.
    void (*m_pfnConstruct)();
    void (*m_pfnDestroy)();
};

const std::vector<ST_LOAD_ROW>& GetLoadRows();

// Classes built outside the entry layer (the configuration and EDS models)
// join their rows by class name; the module gives them before its load
// sequence runs.
void SetModelRegistration(const char16_t* className, const CAppDynamic::ST_REGISTRATION& registration);
// The row's own registration, else the one given for its class name; a
// record of null when the class is not built.
CAppDynamic::ST_REGISTRATION RegistrationOf(const ST_LOAD_ROW& row);
