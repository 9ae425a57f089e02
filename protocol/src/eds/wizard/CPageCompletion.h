#pragma once
// The last page of the installation wizard (dialog 119): a full page
// without header; its "Finish" hands the kept files to the library.

#include <QWizardPage>

class CPageCompletion : public QWizardPage
{
public:
    explicit CPageCompletion(QWidget* parent = nullptr);
};
