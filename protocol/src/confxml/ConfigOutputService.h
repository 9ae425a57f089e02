#pragma once
// The configuration output as the save of a channel reaches it.

// Makes CWriteXML the writer of every save (at load).
void InstallConfigOutput();
