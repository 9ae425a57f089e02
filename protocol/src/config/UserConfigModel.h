#pragma once
// The configuration model as the entry layer reaches it: device names and
// the device-name and connection nodes of the tree are this model's own;
// the local adapter and the channel files stay the entry layer's.

// Makes the model the one in use; called once when the library loads.
void InstallUserConfigModel();
