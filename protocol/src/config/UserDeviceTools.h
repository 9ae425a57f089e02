#pragma once
// The device tools as the entry layer reaches them: the check of the
// channel's totals against the scanner module's limits, and the cycle of
// the diagnostic mode.

#include "BaseNeighbours.h"

class CUserDeviceTools : public CDeviceToolsService
{
public:
    // Computes and stores the totals, then tests packets, connections,
    // devices, local slaves and sizes against their maxima in that order
    // (a test whose value or maximum is absent is skipped). The first that
    // fails is told at level 0 and in a box ("This configuration can not be
    // saved. " before it when forSave is 1) and gives 0; 0 also without a
    // configuration.
    int CheckChannelBudget(int forSave) override;
    // One cycle of the diagnostic mode (OnDiagTimer).
    void OnDiagnosticCycle() override;
};

// Makes the device tools the ones in use; called once when the library
// loads.
void InstallUserDeviceTools();
