/*
 * Sets up the count dialog with no choices of its own, so the buttons follow the count directly.
 */
#include "CDlgDuplicateLocalSlave.h"

CDlgDuplicateLocalSlave::CDlgDuplicateLocalSlave(QWidget* parent)
    : CDlgDuplicateCount(kDialogId, QStringLiteral("Duplicate Target (Class1 Tag)"), parent)
{
    AddButtons();
}

CDlgDuplicateLocalSlave::~CDlgDuplicateLocalSlave() = default;
