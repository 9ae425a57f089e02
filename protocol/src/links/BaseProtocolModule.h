#pragma once
// The library's life in the process: what runs when the process loads it
// (the load sequence, then the attach steps) and unloads it (the same in
// reverse), its binding to the framework's class registry, and the entry
// that the console calls first.

#include "CAppDynamic.h"

#include <QString>

class COutputInfoInterface;

// The library's binding record.
KEL_EXTENSION_MODULE& GetExtensionModule();
// Makes the library's class register current; an unbound library raises.
void ActivateModule();

// Makes the library's icons and image strips (":/icons/<number>",
// ":/KORVO_Protocol/bitmap/<number>") readable; once per process.
void RegisterProtocolPictures();

// Chains the string table, runs the load sequence, binds the library and
// sets its folders. A failure is recorded in the developer log and gives 0.
int LoadProtocolModule(void* instance);
// Takes the channel offline, unbinds the library, ends the objects of the
// load sequence in reverse and takes the string table back.
void UnloadProtocolModule();
// 1 after a load that went through; the reason of a failed one.
int IsProtocolModuleLoaded();
QString GetProtocolModuleError();

// What takes the channel offline at unload; a seam until the online
// session is built.
void SetGoOfflineHook(void (*goOffline)());
// Takes the channel offline through the hook, when one is set.
void GoOffline();

// The body of the export InitDLL.
int InitProtocolLibrary(COutputInfoInterface* sink, int developer);
