#pragma once
// The channel listing as the export reaches it.

#include "CAppDynamic.h"

// Makes CBaseLstFile the writer of every listing, and lets the listing
// rules join their rows of the load sequence (at load).
void InstallListing();

// The registration of a listing rule's row of the load sequence, or null.
const CAppDynamic::ST_REGISTRATION* GetListingRegistration(int row);
