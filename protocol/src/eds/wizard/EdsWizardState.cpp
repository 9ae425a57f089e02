/*
 * Holds two texts in function statics, returned by reference so that callers can change them.
 */
#include "EdsWizardState.h"

#include <QDir>
#include <QFileInfo>

QString& EdsWizardLastPath()
{
    static QString text;
    return text;
}

QString& EdsWizardLastBrowseFolder()
{
    static QString folder;
    return folder;
}

QString UserProfilesFolder()
{
    return QFileInfo(QDir::homePath()).absolutePath();
}
