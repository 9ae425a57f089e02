#pragma once
// What the configuration's load reads beside the channel file: the channel's
// extended parameters and the target module's identity.

class CAppResources;

// Merges the channel's extended parameters into the configuration link's
// current root: the older 8-bit file when it exists, else the current one.
// A file that cannot be opened changes nothing; a damaged one is reported
// at level 0 and the load goes on.
void LoadBinaryConfiguration();

// Reads the target module's identity from the hardware description that the
// console passed in.
void InitHeaderVersions(CAppResources* resources);
