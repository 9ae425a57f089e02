#pragma once
// The registrations of the EDS parameter classes in the rows of the
// library's load sequence.

#include "CAppDynamic.h"

// The registration of the EDS parameter class of a load row (74 to 83), or null for another row.
const CAppDynamic::ST_REGISTRATION* GetEdsParamRegistration(int row);
