#pragma once
// What the two full pages of the installation wizard share: the dialog id
// as the page's name, the caption "EDS Management", one line of text and
// no header.

#include <QString>

class QWizardPage;

void MakeFullPage(QWizardPage* page, unsigned dialogId, const QString& text);
