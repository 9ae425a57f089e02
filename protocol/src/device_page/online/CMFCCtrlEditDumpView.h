#pragma once
// The protocol library's build of the framework's dump editor
// (CMFCCtrlEditDump), as the device pages' controls unit compiles it.

#define KORVO_CTRL_MFC_BUILD
#include "CAppCtrlEditDump.h"
#undef KORVO_CTRL_MFC_BUILD
