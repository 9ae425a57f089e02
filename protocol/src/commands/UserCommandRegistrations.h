#pragma once
// The command and icon rules that the library's load sequence registers,
// each at the row of its class name.

#include "CAppDynamic.h"

// The registration of the command source's class for the row, null for a
// row of another unit.
const CAppDynamic::ST_REGISTRATION* GetUserCommandRegistration(int row);

// Adds the command and icon rules to the entry layer's row sources; called
// before the load sequence runs.
void RegisterUserCommandClasses();
