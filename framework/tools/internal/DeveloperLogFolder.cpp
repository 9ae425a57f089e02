/*
 * Tries the caller's folder first, then $XDG_STATE_HOME, then the home folder; a chosen folder
 * comes back unchanged, the other two with a closing slash.
 */
#include "DeveloperLogFolder.h"

#include <QDir>

QString DeveloperLogFolder(const QString& chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    const QString named = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative name is not a state folder.
    if (!named.isEmpty() && QDir::isAbsolutePath(named)) {
        // mkdir makes the last level only, while mkpath below also makes the missing parents.
        QDir(named).mkdir(QStringLiteral("korvo"));
        return named + QStringLiteral("/korvo/");
    }
    const QString folder = QDir::homePath() + QStringLiteral("/.local/state/korvo");
    QDir().mkpath(folder);
    return folder + u'/';
}
