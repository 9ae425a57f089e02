/*
 * Leaves the page's construction to MakeFullPage, giving it number and text.
 */
#include "CPageCompletion.h"

#include "EdsWizardPage.h"

CPageCompletion::CPageCompletion(QWidget* parent) : QWizardPage(parent)
{
    MakeFullPage(this, 119, QStringLiteral("The action is completed."));
}
