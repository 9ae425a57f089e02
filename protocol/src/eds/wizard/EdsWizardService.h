#pragma once
// The device library's installation wizard as the entry layer runs it for
// the export EquipListCustomAdd: the sheet built with its bitmaps and run
// modally.

#include <functional>

class CWizardSheet;

// Makes this wizard the one the entry layer runs (at load).
void InstallEdsWizard();
// Builds the sheet and runs it.
void RunEdsWizard();

// How the built sheet is run: modally, unless a test installed its own
// runner (an empty one puts the dialog back).
using EdsWizardRunner = std::function<void(CWizardSheet&)>;
void SetEdsWizardRunner(EdsWizardRunner runner);
