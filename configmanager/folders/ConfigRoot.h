#pragma once
// The configuration root: the Config folder of the stored data, below which
// every configuration is a folder named as the configuration. It is kept
// once for the library and rebuilt from the stored-data setting by each
// operation that starts a dialog or a backup.

#include <QString>
#include <QStringList>

// Rebuilds the root from the stored-data setting: "<stored data>/Config/",
// or empty when the setting cannot be read.
const QString& RebuildConfigRoot();
// The root as last rebuilt.
const QString& ConfigRoot();

// The folder of a configuration: <root><name>, or the existing folder whose
// name differs only in case when there is no folder of exactly that name.
QString ConfigFolderOf(const QString& name);

// The configurations: the folders directly below the root, in the order the
// platform's file system listed them (by upper-cased name); empty without a root.
QStringList ListConfigurations();

// Entries of a folder in that order: folders and files (hidden ones too).
QStringList ListFolderEntries(const QString& folder);
