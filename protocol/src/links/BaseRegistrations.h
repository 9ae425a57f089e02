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

// Classes built in the units above the entry layer join their rows through
// sources that the module adds before it loads: a source gives the
// registration of a row it builds, or null.
using RowRegistrationSource = const CAppDynamic::ST_REGISTRATION* (*)(int row);
void AddRowRegistrationSource(RowRegistrationSource source);
// The row's registration: its own record, else the first source's; null
// for a row whose class is not built.
const CAppDynamic::ST_REGISTRATION* GetRowRegistration(const ST_LOAD_ROW& row);

// Objects built in the units above join their object rows the same way: a
// source gives what builds and ends the object of the named row, or null.
struct ST_ROW_OBJECT
{
    void (*m_pfnConstruct)();
    void (*m_pfnDestroy)();
};
using RowObjectSource = const ST_ROW_OBJECT* (*)(const char16_t* name);
void AddRowObjectSource(RowObjectSource source);
// What builds and ends the object row's object: its own, else the first
// source's; both null for a row whose object is not built.
ST_ROW_OBJECT GetRowObject(const ST_LOAD_ROW& row);
