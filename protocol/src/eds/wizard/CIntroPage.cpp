/*
 * Leaves the page's construction to MakeFullPage, giving it number and text.
 */
#include "CIntroPage.h"

#include "EdsWizardPage.h"

CIntroPage::CIntroPage(QWidget* parent) : QWizardPage(parent)
{
    MakeFullPage(this, 20141, QStringLiteral("This Wizard allows you to add EDS files."));
}
