#pragma once
// Gives the entry layer the registrations of the device library's classes
// for their rows of the load sequence; the module adds it as a row source
// before the library loads.

#include "CAppDynamic.h"

// The registration of the device library's class for the row, null for a
// row of another unit.
const CAppDynamic::ST_REGISTRATION* GetDeviceLibraryRegistration(int row);
