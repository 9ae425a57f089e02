#pragma once
// Gives the entry layer the registrations of the device library's classes
// for their rows of the load sequence; called before the library loads.

void InstallDeviceLibraryRegistrations();
