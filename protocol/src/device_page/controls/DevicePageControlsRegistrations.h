#pragma once
// The controls of the device pages that the library's load sequence
// registers: the parameter combo at its row.

#include "CAppDynamic.h"

// The registration of the controls' class for the row, null for a row of
// another unit.
const CAppDynamic::ST_REGISTRATION* GetDevicePageControlRegistration(int row);
