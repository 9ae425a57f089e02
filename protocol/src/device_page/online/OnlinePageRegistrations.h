#pragma once
// The link pages of the online pages that join the library's class rows:
// "Link Online EIP Action" and "Link Ping".

#include "CAppDynamic.h"

const CAppDynamic::ST_REGISTRATION* GetOnlinePageRegistration(int row);
