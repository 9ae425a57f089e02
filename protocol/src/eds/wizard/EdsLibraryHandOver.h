#pragma once
// The end of an installation batch: the kept profiles join the device
// library's content and list, the others are deleted. A kept file whose
// library name is listed already (the user let another revision replace
// it) takes the place of that entry.

#include <QList>

class CEdsWizardBatch;

// kept holds one flag per batch entry; the batch is empty afterwards.
void HandOverToLibrary(CEdsWizardBatch& batch, const QList<bool>& kept);
