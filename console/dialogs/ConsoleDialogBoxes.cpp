// The dialogs the main frame opens.

#include "ConsoleDialogBoxes.h"

#include "CDlgAbout.h"
#include "CDlgListingOrva.h"
#include "CDlgPreferences.h"
#include "CConfigEdit.h"
#include "COutputInfo.h"
#include "DialogRunner.h"

// Builds each dialog on the stack, hands it to the shared runner and deals with the result once
// the run returns. Parent, version and configuration directory come from callbacks asked at each
// opening, so they may change between openings. Only the parent callback may be left empty.
QWidget* ConsoleDialogBoxes::Parent() const
{
    return m_context.parent ? m_context.parent() : nullptr;
}

void ConsoleDialogBoxes::ShowListing()
{
    CDlgListingOrva dialog(m_context.configDir(), m_context.boxes, m_context.openHelp, Parent());
    m_context.runner.Run(dialog);
}

bool ConsoleDialogBoxes::ShowPreferences()
{
    CDlgPreferences dialog(m_context.boxes, Parent());
    COutputInfo& output = m_context.output;
    // The settings travel through the dialog's fields, filled before the run and written back only
    // on acceptance.
    dialog.m_bAddDate = output.GetAddDate();
    dialog.m_bAddLevel = output.GetAddLevel();
    dialog.m_nMaxLogSize = output.GetMaxLogSize();
    if (m_context.runner.Run(dialog) != QDialog::Accepted)
        return false;
    output.SetAddDate(dialog.m_bAddDate);
    output.SetAddLevel(dialog.m_bAddLevel);
    output.SetMaxLogSize(dialog.m_nMaxLogSize);
    return true;
}

void ConsoleDialogBoxes::ShowAbout()
{
    CDlgAbout dialog(m_context.info, m_context.version(), Parent());
    m_context.runner.Run(dialog);
}
