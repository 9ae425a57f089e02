#pragma once
// The file and folder pickers of the installation wizard's file page. The
// wizard asks through CEdsWizardPickers, which shows the platform's
// dialogs; tests install scripted pickers.

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

class CEdsWizardPickers
{
public:
    virtual ~CEdsWizardPickers() = default;
    // Several existing EDS files, the dialog starting in the folder; empty
    // when the user cancelled.
    virtual QStringList PickFiles(QWidget* parent, const QString& startFolder);
    // One existing folder, the start folder selected; empty when cancelled.
    virtual QString PickFolder(QWidget* parent, const QString& startFolder, const QString& title);
};
// The pickers in use (the dialogs unless a test installed others).
CEdsWizardPickers& GetEdsWizardPickers();
void SetEdsWizardPickers(CEdsWizardPickers* pickers);

// The dialogs the pickers show, ready to run: the files dialog takes
// several existing files through the filter "EtherNet/IP (*.eds)" in any
// letter case; the folder dialog shows folders only.
std::unique_ptr<QFileDialog> MakeEdsFilesDialog(QWidget* parent, const QString& startFolder);
std::unique_ptr<QFileDialog> MakeEdsFolderDialog(QWidget* parent, const QString& startFolder,
                                                 const QString& title);
