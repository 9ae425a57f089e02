#pragma once
// The classes of the configuration model that the library's load sequence
// registers, each at the row of its class name.

#include "CAppDynamic.h"

// The registration of the configuration model's class for the row, null for
// a row of another unit.
const CAppDynamic::ST_REGISTRATION* GetUserModelRegistration(int row);

// Adds the configuration model to the entry layer's row sources; called
// before the load sequence runs.
void RegisterUserModelClasses();
