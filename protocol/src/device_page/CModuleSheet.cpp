/*
 * Applies the slot choice on page 0 only after OK has ended a sheet of several pages.
 */
#include "CModuleSheet.h"

#include "CHelpPage.h"

CModuleSheet::CModuleSheet(const QString& caption, QWidget* parent, int firstPage)
    : CNextPrevSheet(caption, parent, firstPage)
{
}

CModuleSheet::~CModuleSheet() = default;

void CModuleSheet::OnOK()
{
    // EndSheet calls OnKillActive again, so pages must bear being left twice.
    CHelpPage* active = GetActivePage();
    if (!active || active->OnKillActive() != 1)
        return;
    if (!EndSheet(END_OK) || GetPageCount() <= 1)
        return;
    if (auto* general = dynamic_cast<CModuleSlotPage*>(GetPage(0)))
        general->ApplyModuleSlot();
}
