#pragma once
// The classes of the configuration model that the library's load sequence
// registers, each at its row, by class name.

// Hands their registrations to the entry layer; called before the load
// sequence runs.
void RegisterUserModelClasses();
