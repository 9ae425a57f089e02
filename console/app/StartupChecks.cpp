// Developer switch, single instance, rights and writable files.

#include "StartupChecks.h"

#include "Registry.h"
#include "RegistryDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Supplies the separate checks made before the console starts: the developer switch, the instance
// lock, the user's rights and the search for a read-only file. For the rights, RightsGroups reads
// the permitted group names and CurrentUserGroups the user's own, and CheckUserRights compares the
// two by exact, case-sensitive name.
bool HasDeveloperSwitch(const QStringList& arguments)
{
    return arguments.join(u' ').toUpper().contains(QStringLiteral("/DEV"));
}

bool SingleInstanceLock::Acquire(const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty() || !QDir().mkpath(runtimeFolder))
        return false;
    m_lock = std::make_unique<QLockFile>(QDir(runtimeFolder).filePath(QLatin1String(kLockName)));
    // Only a lock of a living process counts, however old it is.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 returns at once instead of waiting for the other console to end.
    return m_lock->tryLock(0);
}

void SingleInstanceLock::Release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

UserRights CheckUserRights(const QStringList& userGroups, const QStringList& administrators,
                           const QStringList& powerUsers)
{
    auto anyOf = [&userGroups](const QStringList& allowed) {
        for (const QString& group : allowed) {
            if (userGroups.contains(group))
                return true;
        }
        return false;
    };
    // Administrators are tested first, so a user in both lists gets the higher right.
    if (administrators.isEmpty() || anyOf(administrators))
        return UserRights::Administrator;
    if (anyOf(powerUsers))
        return UserRights::PowerUser;
    return UserRights::Refused;
}

QStringList CurrentUserGroups()
{
    QStringList names;
    // A size of 0 only asks for the number of groups; the second call fetches them.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
    const int read = getgroups(count, groups.data());
    // Cuts the spare element and, after a failed call (-1), leaves no groups.
    groups.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    // POSIX leaves open whether getgroups includes the effective group, so it is added here; the
    // name check below drops the duplicate.
    groups.push_back(getegid());
    for (gid_t id : groups) {
        if (const group* entry = getgrgid(id); entry && entry->gr_name) {
            // Copied at once, because the next getgrgid may overwrite the entry.
            const QString name = QString::fromLocal8Bit(entry->gr_name);
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QStringList RightsGroups(const QString& valueName)
{
    korvo::registry::RegistryValue value;
    const QString key = QString::fromUtf16(korvo::registry::kSystemKey) + QStringLiteral("\\SYSTEM");
    if (korvo::registry::queryRegistryValue(key, valueName, value) != korvo::registry::RegistryStatus::Ok)
        return {};
    QStringList groups;
    // Blank parts are dropped and names trimmed: "a; ;b " gives "a" and "b".
    for (const QString& name : value.text.split(u';')) {
        if (!name.trimmed().isEmpty())
            groups.append(name.trimmed());
    }
    return groups;
}

QString FirstReadOnlyFile(const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Tests the owner's write bit itself, not whether this process could write: mode 0444 is
        // reported, 0644 is not. A file whose stat fails is passed over.
        struct stat status = {};
        if (::stat(QFile::encodeName(entry.absoluteFilePath()).constData(), &status) == 0 &&
            (status.st_mode & S_IWUSR) == 0)
            return entry.absoluteFilePath();
    }
    return QString();
}
