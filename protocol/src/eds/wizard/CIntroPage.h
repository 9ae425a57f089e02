#pragma once
// The first page of the installation wizard (dialog 20141): a full page
// without header that says what the wizard does.

#include <QWizardPage>

class CIntroPage : public QWizardPage
{
public:
    explicit CIntroPage(QWidget* parent = nullptr);
};
