// The new-configuration and properties operations.

#include "ConfigDialogs.h"

#include "CDlgProperties.h"
#include "CDlgSelection.h"
#include "DialogParts.h"

#include "ConfigManagerHost.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "DescCnf.h"
#include "DescCnfKeys.h"

#include <QDialog>

// Runs the configuration dialogs through the host and turns their outcome into 1 or 0. The new and
// properties operations rebuild the root first and give the dialog its mode, and for properties
// its name, before OnInitDialog. Their description is written only after the dialog was accepted.
int RunNewConfig(QWidget* parent, QString* name)
{
    RebuildConfigRoot();
    CDlgProperties dialog(parent);
    dialog.SetMode(CDlgProperties::ModeNew);
    dialog.OnInitDialog();
    if (CurrentConfigManagerHost().RunDialog(dialog) != QDialog::Accepted)
        return 0;
    // A description left empty is replaced by a default text built from the name.
    const QString description = dialog.Description().isEmpty()
                                    ? ConfigManagerFormat(cfgmgr::kDefaultDescription, {dialog.Name()})
                                    : dialog.Description();
    if (!WriteNewDescription(parent, ConfigRoot() + dialog.Name(), description))
        return 0;
    // Set only on success, so the caller's string is untouched when 0 is returned.
    if (name)
        *name = dialog.Name();
    return 1;
}

int RunConfigurationProperties(QWidget* parent, const QString& name, int* error)
{
    RebuildConfigRoot();
    CDlgProperties dialog(parent);
    dialog.SetName(name);
    dialog.SetMode(CDlgProperties::ModeProperties);
    dialog.OnInitDialog();
    if (CurrentConfigManagerHost().RunDialog(dialog) != QDialog::Accepted) {
        if (error)
            *error = cfgmgr::kErrorCancelled;
        return 0;
    }
    if (!DescCnf_Write(dialog.DescPath(), QString::fromUtf16(DescCnfKeyDescription), dialog.Description())) {
        if (error)
            *error = cfgmgr::kErrorCannotOpen;
        return 0;
    }
    if (error)
        *error = cfgmgr::kErrorNone;
    return 1;
}

int RunSelectionDialog(QWidget* parent)
{
    CDlgSelection dialog(parent);
    CurrentConfigManagerHost().RunDialog(dialog);
    // What the window's destruction stored counts in the result.
    dialog.StoreActiveConfig();
    // The result is read before the dialog's destructor runs; a change stored only there would
    // come too late for it.
    return dialog.Result();
}
