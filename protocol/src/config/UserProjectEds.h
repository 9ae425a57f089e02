#pragma once
// The configuration's own copy of the EDS files it uses: at each save the
// files of its devices, chassis and modules are copied from the device
// library into the configuration's "EDS" folder, and their names are kept
// in the configuration as the list "CHANNEL\EDS", so that a configuration
// moves with its EDS files.

#include <QString>
#include <QStringList>

class CAppParamGroup;

// Appends the name unless it is empty or already in the list (exact
// comparison).
void AddUniqueName(const QString& name, QStringList& names);

// The EDS files of the configuration in the order met: each device's, its
// chassis group's, then those of its modules that do not share the
// device's EDS.
QStringList CollectProjectEdsNames(CAppParamGroup* root);

// The configuration folder's "EDS".
QString ProjectEdsFolder();

// Stores the list and copies the files. The new folder is built beside the
// old one and takes its place only when every file is in it, so that a
// failure (reported to the host output) leaves the old folder whole. A
// name that is not a plain file name is refused. Without any EDS file the
// list and the folder are removed.
void BackupProjectEds();
