/*
 * Holds back OK while the chassis flag is 1: the user gets a message and is sent to the chassis
 * page instead of the sheet ending.
 */
#include "CEDSSheet.h"

#include "BaseHostMessages.h"

#include "CAppTools.h"

namespace {
constexpr unsigned kConfigureChassisText = 11137;
} // namespace

CEDSSheet::CEDSSheet(const QString& caption, QWidget* parent, int firstPage)
    : CNextPrevSheet(caption, parent, firstPage)
{
}

CEDSSheet::~CEDSSheet() = default;

void CEDSSheet::OnOK()
{
    if (m_bChassisRequired == 1) {
        CAppTools::MessageBoxW(ProtocolString(kConfigureChassisText), kBoxInformation);
        SetActivePage(kChassisPageIndex);
        return;
    }
    EndSheet(END_OK);
}
