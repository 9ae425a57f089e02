#pragma once
// The functions the item browser library (libKORVO_ItemBrowser.so) exports
// by name, declared once for the library and for the console that imports
// them.

extern "C" {

// Writes the items form configTag.xml of the current configuration: nonzero
// on success, 0 on failure.
int bSaveXMLForm();
using PFN_bSaveXMLForm = int (*)();

} // extern "C"
