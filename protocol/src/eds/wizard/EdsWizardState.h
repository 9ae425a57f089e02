#pragma once
// What the installation wizard remembers while the library is loaded (and
// never stores): the location text of the file page when the user last
// left it, and the folder the file and folder pickers start from.

#include <QString>

QString& EdsWizardLastPath();
QString& EdsWizardLastBrowseFolder();
// The folder that holds the users' home folders (the parent of the home
// folder), where the pickers start when no location was given yet.
QString UserProfilesFolder();
